# deps.sh -- the Debian packages each command needs (installed when missing), and the
# build steps, each told in one line; a step's full output is shown only when it fails.
# Sourced by play.sh and test.sh.

# What the game and its content builder read: compilers, CMake and pkg-config files, the
# libraries' headers, the fonts the builder letters the pictures with (DejaVu Sans Bold,
# Serif Italic), a Japanese font for the start-up question (DejaVu Sans letters its
# English), and Mesa's OpenGL drivers.
QM_BUILD_PACKAGES="build-essential cmake pkg-config libsdl2-dev libepoxy-dev libopenal-dev
  libpng-dev zlib1g-dev libstb-dev libx11-dev libxext-dev libfontconfig-dev fonts-dejavu-core
  fonts-dejavu-extra fonts-vlgothic libgl1-mesa-dri"
# The Windows build (build-windows.sh): Debian's MinGW-w64 cross-compiler, and dpkg-dev to
# unpack the libpng and zlib sources it compiles; its tests run it under Wine.
QM_WINDOWS_PACKAGES="g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 dpkg-dev"
# The Debian package (build-deb.sh): dpkg-dev's dpkg-shlibdeps and dpkg-buildflags, and
# file, with which CPack finds the programs whose libraries it asks dpkg-shlibdeps for.
QM_DEB_PACKAGES="dpkg-dev file"
# Its tests, and those of the other release files: lintian, AppStream's and the desktop
# entry's validators, man and groff for the manual page, cmark for the page's help.
QM_RELEASE_TEST_PACKAGES="$QM_DEB_PACKAGES lintian appstream desktop-file-utils man-db groff-base cmark"
# What the tests and benchmarks add: their libraries, an X server with a window manager and
# the tools that drive and inspect its windows, clang for the sanitized pass, dpkg-dev to
# unpack the libpng and zlib sources that pass builds with its sanitizers, and the Windows
# build with Wine, and the checks of the package and the other release files.
QM_TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev libmpfr-dev xvfb xauth xdotool x11-utils
  openbox clang libclang-rt-14-dev dpkg-dev $QM_WINDOWS_PACKAGES wine wine64 $QM_RELEASE_TEST_PACKAGES"
# The browser build: Debian's Emscripten with its JavaScript parser and wasm tools, the
# Ogg Vorbis encoder for the music, Python for the small web server, and dpkg-dev for the
# libpng and zlib sources, and cmark for the page's help (the README's Playing section as
# HTML). Its tests drive Debian's Chromium (and npm fetches the driver,
# playwright-core, which downloads no browser of its own).
QM_WEB_PACKAGES="emscripten node-acorn binaryen vorbis-tools python3 dpkg-dev cmark"
QM_WEB_TEST_PACKAGES="chromium"
# What tools/figures.sh measures the game's memory beside: a peer small 3-D game at its
# menu (the figure is left out without it).
QM_FIGURES_PACKAGES="neverball"

# The game's version, as the top-level project() gives it.
qm_version() {
    sed -n 's/^project(quillmoor VERSION \([0-9][0-9.]*\).*/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../CMakeLists.txt"
}

# qm_step "what it does" command...: one line, and the command's output only if it fails.
qm_step() {
    local what=$1 log start=$SECONDS
    shift
    log=$(mktemp)
    printf 'quillmoor: %s ... ' "$what" >&2
    if "$@" >"$log" 2>&1; then
        echo "done ($((SECONDS - start)) s)" >&2
        rm -f "$log"
        return 0
    fi
    echo "failed:" >&2
    cat "$log" >&2
    rm -f "$log"
    return 1
}

qm_apt_install() {
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    # Another apt (an update running in the background) may hold the lock for a while.
    $sudo apt-get -o DPkg::Lock::Timeout=600 update -q &&
        DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -q \
            --no-install-recommends "$@"
}

qm_ensure_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if ! command -v apt-get >/dev/null; then
        echo "quillmoor: apt-get not found; please install: ${missing[*]}" >&2
        return 1
    fi
    if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null; then
        echo "quillmoor: please install, as root: ${missing[*]}" >&2
        return 1
    fi
    qm_step "installing Debian packages: ${missing[*]}" qm_apt_install "${missing[@]}" || {
        echo "quillmoor: could not install ${missing[*]} (needed to build and run the game); install them and try again" >&2
        return 1
    }
}

# qm_configure [cmake options...]: the build folder build/
qm_configure() {
    qm_step "configuring the build in build/" cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

# npm is a Debian package of its own; a nodejs that brings npm along needs nothing more.
qm_ensure_npm() {
    command -v npm >/dev/null || qm_ensure_packages npm
}

# qm_build_web: the page into build-web/, from the content builder's game folder in build/.
qm_build_web() {
    [ -f build/CMakeCache.txt ] || qm_configure
    qm_step "building the game's content" cmake --build build -j"$(nproc)" --target game_content
    # Debian's emcc finds its JavaScript parser (node-acorn) only through NODE_PATH.
    export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
    # libpng and zlib from Debian's sources, compiled by emcc with the game.
    qm_step "fetching the libpng and zlib sources into build-deps/" tools/fetch-png-source.sh
    qm_step "configuring the browser build in build-web/" emcmake cmake -S . -B build-web \
        -DCMAKE_BUILD_TYPE=Release -DQM_CONTENT_DIR="$PWD/build/game" \
        -DQM_PNG_SOURCE="$PWD/build-deps"
    qm_step "building the page" cmake --build build-web -j"$(nproc)"
}
