#!/usr/bin/env bash
# fresh-root.sh -- shows that the README's two commands work on a fresh Debian 12.
#
# Makes a minimal Debian 12 root with debootstrap (nothing but apt and the essentials),
# copies this source tree into it, and runs inside it with chroot, as root: ./play.sh with
# the game run headless for 120 frames (the first play: packages, build, content),
# then ./test.sh. Prints how long each took. Needs root, debootstrap and the network to a
# Debian mirror; takes a few GB in the folder.
#
#   tools/fresh-root.sh [FOLDER]    (default /var/tmp/quillmoor-fresh-root, made anew)
#
# QM_MIRROR picks the mirror; QM_SANITIZE_PASS=0 leaves out test.sh's sanitized pass;
# QM_FRESH_PLAY_ONLY=1 stops after the first play.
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

if [ -e "$root" ]; then
    # Only a root this script made is removed; and never while something is mounted in it.
    [ -e "$root/.quillmoor-fresh-root" ] || { echo "fresh-root.sh: $root exists and is not a root of ours" >&2; exit 1; }
    if grep -q " $root/" /proc/mounts; then
        echo "fresh-root.sh: something is still mounted under $root" >&2
        exit 1
    fi
    rm -rf --one-file-system "$root"
fi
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

# The tree as git knows it, with uncommitted changes and new files, without build folders.
mkdir -p "$root/root/quillmoor"
git -C "$src" ls-files -z --cached --others --exclude-standard |
    (cd "$src" && tar --null -T - -cf - 2>/dev/null) | tar -xf - -C "$root/root/quillmoor"

for m in proc sys dev dev/pts; do
    mkdir -p "$root/$m"
    case $m in
    proc) mount -t proc proc "$root/proc" ;;
    sys) mount -t sysfs sysfs "$root/sys" ;;
    dev) mount --bind /dev "$root/dev" ;;
    dev/pts) mount -t devpts devpts "$root/dev/pts" ;;
    esac
    mounted+=("$root/$m")
done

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
[ "${QM_FRESH_PLAY_ONLY:-0}" = 1 ] && exit 0

t=$SECONDS
echo "fresh-root.sh: ./test.sh" >&2
in_root "./test.sh"
echo "fresh-root.sh: first play $play s, ./test.sh $((SECONDS - t)) s: both passed" >&2
