#!/usr/bin/env bash
# fresh-root.sh -- shows that the README's two commands work on a fresh Debian 12.
#
# Makes a minimal Debian 12 root with debootstrap (nothing but apt and the essentials),
# copies this source tree into it, and runs inside it with chroot, as root: ./play.sh with
# the game run headless for 120 frames (the first play: packages, build, content), then
# ./build-deb.sh, whose package is installed with apt in a copy of the root as it was
# before anything was installed, played there and purged; then ./test.sh. Prints how long
# each took. Needs root, debootstrap and the network to a Debian mirror; takes a few GB
# in the folder.
#
#   tools/fresh-root.sh [FOLDER]    (default /var/tmp/quillmoor-fresh-root, made anew;
#                                    the package's root is FOLDER.package)
#
# QM_MIRROR picks the mirror; QM_SANITIZE_PASS=0 leaves out test.sh's sanitized pass;
# QM_FRESH_PACKAGE=0 leaves out the package; QM_FRESH_PLAY_ONLY=1 stops after the first
# play and the package.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-/var/tmp/quillmoor-fresh-root}
mirror=${QM_MIRROR:-http://deb.debian.org/debian}

[ "$(id -u)" -eq 0 ] || { echo "fresh-root.sh: run as root (debootstrap and chroot)" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "fresh-root.sh: apt-get install debootstrap" >&2; exit 1; }

mounted=()
cleanup() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
}
trap cleanup EXIT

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

# A clean environment, as on a fresh login: no display, no session bus; only the machine's
# settings for its certificate authorities are kept.
keep=()
for v in NODE_EXTRA_CA_CERTS SSL_CERT_FILE SSL_CERT_DIR; do
    [ -n "${!v:-}" ] && keep+=("$v=${!v}")
done
in_root() {
    chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "${keep[@]}" \
        QM_SANITIZE_PASS="${QM_SANITIZE_PASS:-1}" /bin/bash -c "cd /root/quillmoor && $1"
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

t=$SECONDS
echo "fresh-root.sh: ./test.sh" >&2
in_root "./test.sh"
echo "fresh-root.sh: first play $play s, ./test.sh $((SECONDS - t)) s: both passed" >&2
