#!/usr/bin/env bash
# package_test.sh VERSION DEB_BUILD GAME_DIR -- build-deb.sh builds the Debian package (in
# DEB_BUILD, kept between runs), lintian finds no error or warning in it, it holds what a
# Debian system looks for where it looks, and its program plays from /usr/games as the
# build's does: the full-game demo's trace is the same, byte for byte.
set -euo pipefail
version=$1
build=$2
game=$3
src=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package_test: $*" >&2; exit 1; }

QM_DEB_BUILD=$build QM_DEB_OUT=$scratch "$src/build-deb.sh"
deb=$scratch/quillmoor_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "build-deb.sh wrote no $(basename "$deb")"

# lintian: information only (see docs/platforms.md for what it says).
# Its own scratch files (an mldbm-elf-* it may leave behind) go with this test's.
TMPDIR=$scratch lintian --pedantic "$deb" >"$scratch/lintian.txt" 2>/dev/null || true
if grep -E '^(E|W): ' "$scratch/lintian.txt"; then
    fail "lintian found the errors or warnings above"
fi

dpkg-deb -f "$deb" Section | grep -qx games || fail "the section is not games"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libopenal1 libepoxy0 libpng16-16 libc6; do
    [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib (computed from the program): $depends"
done
dpkg-deb -c "$deb" | awk '{ print $1, $6 }' | sed 's| \./| /|' >"$scratch/contents.txt"
want=(/usr/games/quillmoor /usr/share/games/quillmoor/XFile/door.x
    /usr/share/games/quillmoor/Texture/title.png /usr/share/games/quillmoor/Sound/TitleBGM.wav
    /usr/share/applications/io.github.quillmoor.Quillmoor.desktop
    /usr/share/metainfo/io.github.quillmoor.Quillmoor.metainfo.xml
    /usr/share/man/man6/quillmoor.6.gz /usr/share/doc/quillmoor/copyright
    /usr/share/doc/quillmoor/changelog.gz)
for n in 16 22 24 32 48 64 128 256 512; do
    want+=("/usr/share/icons/hicolor/${n}x$n/apps/quillmoor.png")
done
for f in "${want[@]}"; do
    grep -q " $f\$" "$scratch/contents.txt" || fail "the package has no $f"
done
grep -q '^-rwxr-xr-x /usr/games/quillmoor$' "$scratch/contents.txt" ||
    fail "/usr/games/quillmoor is not an executable file"

dpkg-deb -x "$deb" "$scratch/root"
cmp "$scratch/root/usr/share/metainfo/io.github.quillmoor.Quillmoor.metainfo.xml" \
    "$src/dist/io.github.quillmoor.Quillmoor.metainfo.xml" || fail "the metainfo differs from dist/'s"
zcat "$scratch/root/usr/share/man/man6/quillmoor.6.gz" | cmp - "$src/dist/quillmoor.6" ||
    fail "the man page differs from dist/'s"

# The packaged program, started elsewhere, finds its game folder and plays the same game.
demo=$src/demos/full-game.demo
mkdir "$scratch/elsewhere"
(cd "$scratch/elsewhere" && "$scratch/root/usr/games/quillmoor" --version) | grep -q "^quillmoor $version" ||
    fail "the packaged program does not say $version"
(cd "$scratch/elsewhere" && "$scratch/root/usr/games/quillmoor" --headless --playdemo "$demo" \
    --trace package.jsonl) || fail "the packaged program did not play the demo"
(cd "$game" && ./quillmoor --headless --playdemo "$demo" --trace "$scratch/build.jsonl")
cmp "$scratch/elsewhere/package.jsonl" "$scratch/build.jsonl" ||
    fail "the packaged program's trace differs from the build's"
echo "package_test: $(basename "$deb"), $(du -k "$deb" | cut -f1) kB, lintian clean"
