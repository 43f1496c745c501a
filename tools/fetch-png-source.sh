#!/usr/bin/env bash
# fetch-png-source.sh -- Debian's libpng1.6 and zlib sources, for the builds that compile
# the PNG decoder from source (the fuzz build, Windows, the browser).
#
#   tools/fetch-png-source.sh [DIR]     (default: build-deps/ in the source tree)
#
# Leaves DIR/libpng and DIR/zlib, then prints DIR, to be given as -DQM_PNG_SOURCE=DIR.
# apt-get fetches the source packages through a sources list of its own (the system's
# lists are left alone) and checks them against Debian's signed index; dpkg-source
# unpacks them with Debian's patches applied. Nothing is fetched when DIR has them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build-deps}"
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
if [ -f "$dir/libpng/png.c" ] && [ -f "$dir/zlib/inflate.c" ]; then
    echo "$dir"
    exit 0
fi
command -v dpkg-source >/dev/null || {
    echo "fetch-png-source: dpkg-source is missing (Debian package dpkg-dev)" >&2
    exit 1
}
apt="$dir/apt"
rm -rf "$apt" "$dir/libpng" "$dir/zlib"
mkdir -p "$apt/lists/partial" "$apt/archives"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
. /etc/os-release
echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian ${VERSION_CODENAME:-bookworm} main" \
    >"$apt/sources.list"
opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
      -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt" -o Debug::NoLocking=1)
apt-get "${opts[@]}" -qq update >&2
(cd "$apt" && apt-get "${opts[@]}" -qq source --download-only libpng1.6 zlib >&2)
dpkg-source -x "$apt"/libpng1.6_*.dsc "$dir/libpng" >&2
dpkg-source -x "$apt"/zlib_*.dsc "$dir/zlib" >&2
rm -f "$dir"/*.orig.tar.*
echo "$dir"
