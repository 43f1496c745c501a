#!/usr/bin/env bash
# fresh-root.sh -- shows that the README's two commands work on a fresh Debian 12.
#
# Makes a minimal Debian 12 root with debootstrap (nothing but apt and the essentials),
# copies this source tree into it, and runs inside it with chroot, as root, in the clean
# environment of a fresh login (no display, no locale): ./play.sh with the game run
# headless for 120 frames (the first play: packages, build, content), then ./build-deb.sh,
# whose package is installed with apt in a copy of the root as it was before anything was
# installed, played there and purged; then ./test.sh. Prints how long each took, and what
# each ./test.sh left in the root's /tmp. Needs root, debootstrap and the network to a
# Debian mirror; takes a few GB in the folder.
#
#   tools/fresh-root.sh [--runs N] [--load] [--cpus LIST] [FOLDER]
#
#   FOLDER       the root, made anew (default /var/tmp/quillmoor-fresh-root; the package's
#                root is FOLDER.package)
#   --runs N     ./test.sh N times in a row (default 1); the status is 1 if any failed
#   --load       while ./test.sh runs, another build of the game (in the root, from a copy
#                of the tree) loads every core it may use, over and over
#   --cpus LIST  everything in the root, the load too, runs on these cores only
#                (taskset -c LIST, e.g. 0,1 for a machine of two cores)
#
# QM_MIRROR picks the mirror; QM_SANITIZE_PASS=0 leaves out test.sh's sanitized pass;
# QM_FRESH_PACKAGE=0 leaves out the package; QM_FRESH_PLAY_ONLY=1 stops after the first
# play and the package.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
runs=1 load=0 cpus="" root=""
while [ $# -gt 0 ]; do
    case $1 in
    --runs)
        runs=${2:-}
        shift 2 || true
        ;;
    --load)
        load=1
        shift
        ;;
    --cpus)
        cpus=${2:-}
        shift 2 || true
        ;;
    -*)
        echo "fresh-root.sh: unknown option $1" >&2
        exit 2
        ;;
    *)
        root=$1
        shift
        ;;
    esac
done
case $runs in '' | *[!0-9]* | 0) echo "fresh-root.sh: --runs takes a count of 1 or more" >&2; exit 2 ;; esac
if [ -n "$cpus" ]; then
    taskset -c "$cpus" true 2>/dev/null || { echo "fresh-root.sh: --cpus $cpus: not cores of this machine" >&2; exit 2; }
fi
root=${root:-/var/tmp/quillmoor-fresh-root}
mirror=${QM_MIRROR:-http://deb.debian.org/debian}

[ "$(id -u)" -eq 0 ] || { echo "fresh-root.sh: run as root (debootstrap and chroot)" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "fresh-root.sh: apt-get install debootstrap" >&2; exit 1; }

mounted=() load_pid=""
cleanup() {
    local i
    stop_load
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

for old in "$root" "$root.package"; do
    [ -e "$old" ] || continue
    # Only a root this script made is removed; and never while something is mounted in it.
    [ -e "$old/.quillmoor-fresh-root" ] || { echo "fresh-root.sh: $old exists and is not a root of ours" >&2; exit 1; }
    if grep -q " $old/" /proc/mounts; then
        echo "fresh-root.sh: something is still mounted under $old" >&2
        exit 1
    fi
    rm -rf --one-file-system "$old"
done
mkdir -p "$root"
touch "$root/.quillmoor-fresh-root"

start=$SECONDS
echo "fresh-root.sh: debootstrap of Debian 12 (minbase) into $root" >&2
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 || {
    cat "$root.debootstrap.log" >&2
    exit 1
}
cat >"$root/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb ${QM_SECURITY_MIRROR:-http://deb.debian.org/debian-security} bookworm-security main
SOURCES
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The machine's own certificate authorities, as a fresh install on this machine would be
# given them (a network that inspects TLS has one of its own); ca-certificates takes the
# local ones into its bundle when it is installed.
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
    mkdir -p "$root/usr/local/share/ca-certificates"
    cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
fi
if [ -f /etc/ssl/certs/ca-certificates.crt ]; then
    mkdir -p "$root/etc/ssl/certs"
    cp /etc/ssl/certs/ca-certificates.crt "$root/etc/ssl/certs/"
fi
echo "fresh-root.sh: root made in $((SECONDS - start)) s" >&2
# The package's root: this one as it is now, before any package of the game's is installed.
if [ "${QM_FRESH_PACKAGE:-1}" = 1 ]; then
    cp -a --one-file-system "$root" "$root.package"
fi

# The tree as git knows it, with uncommitted changes and new files, without build folders.
mkdir -p "$root/root/quillmoor"
git -C "$src" ls-files -z --cached --others --exclude-standard |
    (cd "$src" && tar --null -T - -cf - 2>/dev/null) | tar -xf - -C "$root/root/quillmoor"

# mount_root ROOT: the kernel's file systems in it, unmounted on exit.
mount_root() {
    local m
    for m in proc sys dev dev/pts; do
        mkdir -p "$1/$m"
        case $m in
        proc) mount -t proc proc "$1/proc" ;;
        sys) mount -t sysfs sysfs "$1/sys" ;;
        dev) mount --bind /dev "$1/dev" ;;
        dev/pts) mount -t devpts devpts "$1/dev/pts" ;;
        esac
        mounted+=("$1/$m")
    done
}
mount_root "$root"

# A clean environment, as on a fresh login to a minimal system: no display, no session
# bus, no locale; only the machine's settings for its certificate authorities are kept.
keep=()
for v in NODE_EXTRA_CA_CERTS SSL_CERT_FILE SSL_CERT_DIR; do
    [ -n "${!v:-}" ] && keep+=("$v=${!v}")
done
pin=()
[ -n "$cpus" ] && pin=(taskset -c "$cpus")
in_root() {
    "${pin[@]}" chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "${keep[@]}" \
        QM_SANITIZE_PASS="${QM_SANITIZE_PASS:-1}" /bin/bash -c "cd /root/quillmoor && $1"
}

# The load: the game, its tests and benchmarks built from a copy of the tree, cleaned and
# built again until stopped, with a compiler job for every core it may use (and its
# compilers' temporary files kept apart from the tests').
start_load() {
    rm -rf "$root/root/load"
    cp -a "$root/root/quillmoor" "$root/root/load"
    rm -rf "$root/root/load/build" "$root/root/load/build-"*
    mkdir -p "$root/root/load/tmp"
    in_root "export TMPDIR=/root/load/tmp && cd /root/load && cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
        while :; do cmake --build build --target clean >/dev/null;
        cmake --build build -j\$(nproc) >/dev/null 2>&1; done" &
    load_pid=$!
}
stop_load() {
    [ -n "$load_pid" ] || return 0
    # The loop and its build run in their own process group, started here.
    kill -- -"$load_pid" 2>/dev/null || kill "$load_pid" 2>/dev/null || true
    wait "$load_pid" 2>/dev/null || true
    load_pid=""
}

t=$SECONDS
echo "fresh-root.sh: ./play.sh --headless --frames 120 (the first play)" >&2
in_root "./play.sh --headless --frames 120"
play=$((SECONDS - t))
echo "fresh-root.sh: first play: $play s from nothing installed to the game's end" >&2

# The Debian package, built here and installed with apt where nothing was: its
# dependencies alone must bring every library the game needs. It is played, then purged
# with what it brought, and neither a file of its own nor a package may be left.
if [ "${QM_FRESH_PACKAGE:-1}" = 1 ]; then
    t=$SECONDS
    echo "fresh-root.sh: ./build-deb.sh" >&2
    in_root "./build-deb.sh"
    debs=("$root"/root/quillmoor/dist/quillmoor_*.deb)
    [ ${#debs[@]} -eq 1 ] || { echo "fresh-root.sh: not one package in dist/: ${debs[*]}" >&2; exit 1; }
    cp "${debs[0]}" "$root.package/root/"
    deb=$(basename "${debs[0]}")
    mount_root "$root.package"
    echo "fresh-root.sh: apt-get install ./$deb in a root without the game's packages" >&2
    chroot "$root.package" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "${keep[@]}" \
        DEBIAN_FRONTEND=noninteractive /bin/bash -euo pipefail -c "
        dpkg-query -W -f '\${Package}\n' | sort >/root/packages-before.txt
        apt-get -q update >/dev/null
        cd /root
        apt-get -q install -y ./$deb
        dpkg -L quillmoor >/root/files.txt
        cd /tmp
        /usr/games/quillmoor --version
        /usr/games/quillmoor --headless --frames 10
        apt-get -q purge -y --autoremove quillmoor
        dpkg-query -W -f '\${Package}\n' | sort >/root/packages-after.txt
        comm -13 /root/packages-before.txt /root/packages-after.txt >/root/packages-left.txt
        if [ -s /root/packages-left.txt ]; then
            echo 'fresh-root.sh: packages left after the purge:' >&2
            cat /root/packages-left.txt >&2
            exit 1
        fi
        left=0
        while read -r f; do
            if [ -e \"\$f\" ] && [ ! -d \"\$f\" ]; then echo \"left behind: \$f\" >&2; left=1; fi
        done </root/files.txt
        for d in /usr/share/games/quillmoor /usr/share/doc/quillmoor; do
            if [ -e \"\$d\" ]; then echo \"left behind: \$d\" >&2; left=1; fi
        done
        exit \$left"
    echo "fresh-root.sh: the package installed, played and purged in $((SECONDS - t)) s" >&2
fi
[ "${QM_FRESH_PLAY_ONLY:-0}" = 1 ] && exit 0

# Job control: the load's loop gets a process group of its own, so that it ends whole.
set -m
[ "$load" = 1 ] && start_load
failed=0 times="" how=""
[ -n "$cpus" ] && how+=" on cores $cpus"
[ "$load" = 1 ] && how+=" beside a build loading every core"
for ((run = 1; run <= runs; run++)); do
    before=$(cd "$root/tmp" && ls -A | sort)
    t=$SECONDS
    echo "fresh-root.sh: ./test.sh, run $run of $runs$how" >&2
    status=passed
    in_root "./test.sh" || { status=FAILED; failed=1; }
    times+="${times:+, }run $run $status in $((SECONDS - t)) s"
    # /tmp/.X11-unix is the X servers' folder, made by the first one and kept by the
    # system as on any machine with X: not something a test left.
    left=$(comm -13 <(echo "$before") <(cd "$root/tmp" && ls -A | grep -vx '.X11-unix' | sort) | tr '\n' ' ')
    echo "fresh-root.sh: run $run $status in $((SECONDS - t)) s; left in /tmp: ${left:-nothing}" >&2
done
stop_load
echo "fresh-root.sh: first play $play s; ./test.sh: $times" >&2
exit $failed
