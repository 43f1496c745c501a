# deps.sh -- installs the Debian packages a command needs, when they are missing.
# Sourced by play.sh and test.sh.

QM_BUILD_PACKAGES="build-essential cmake pkg-config libsdl2-dev libepoxy-dev libopenal-dev
  libstb-dev libgtest-dev libgmock-dev libbenchmark-dev libmpfr-dev fonts-dejavu-core libgl1-mesa-dri"
QM_TEST_PACKAGES="xvfb xauth xdotool clang libclang-rt-14-dev"

qm_ensure_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "quillmoor: installing Debian packages: ${missing[*]}" >&2
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    if ! command -v apt-get >/dev/null; then
        echo "quillmoor: apt-get not found; please install: ${missing[*]}" >&2
        return 1
    fi
    if ! { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"; } >&2; then
        echo "quillmoor: could not install ${missing[*]} (needed to build and run the game); install them and try again" >&2
        return 1
    fi
}

qm_build() {
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build build -j"$(nproc)"
}
