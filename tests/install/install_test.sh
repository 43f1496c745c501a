#!/usr/bin/env bash
# Installs the built game into a scratch prefix and checks what a desktop needs.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/quillmoor share/quillmoor/quillmoor share/applications/quillmoor.desktop \
         share/icons/hicolor/128x128/apps/quillmoor.png share/quillmoor/Texture/title.png \
         share/quillmoor/Sound/TitleBGM.wav share/quillmoor/XFile/door.x; do
    [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
[ -x "$prefix/bin/quillmoor" ] || { echo "launcher not executable"; exit 1; }
grep -q '^Exec=quillmoor' "$prefix/share/applications/quillmoor.desktop"
# The launcher runs the game from its folder, wherever the prefix is.
"$prefix/bin/quillmoor" --help >/dev/null
echo "installed OK"
