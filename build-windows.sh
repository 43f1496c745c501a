#!/usr/bin/env bash
# build-windows.sh -- cross-compiles the Windows build (installing the cross-compiler when
# it is missing) and packs dist/quillmoor-VERSION-windows.zip: quillmoor.exe, XFile/,
# Texture/, Sound/ and README.txt (the README's Playing section). The content and the
# icon come from the native content builder.
#
# Folders: build-windows/native (the content builder; QM_NATIVE_BUILD names another
# native build folder to take them from instead), build-windows/win (the program).
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
# shellcheck disable=SC2086
qm_ensure_packages $QM_BUILD_PACKAGES $QM_WINDOWS_PACKAGES

native=${QM_NATIVE_BUILD:-build-windows/native}
if [ -z "${QM_NATIVE_BUILD:-}" ]; then
    qm_step "configuring the content builder in $native" \
        cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    qm_step "building the meshes, textures and sounds" \
        cmake --build "$native" -j"$(nproc)" --target game_content
fi
native=$(cd "$native" && pwd)
win=build-windows/win
# libpng and zlib from Debian's sources, compiled by the cross-compiler with the game.
qm_step "fetching the libpng and zlib sources into build-deps/" tools/fetch-png-source.sh
qm_step "configuring the Windows build in $win" \
    cmake -S . -B "$win" -DCMAKE_TOOLCHAIN_FILE=tools/mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DQM_ICON="$native/quillmoor.ico" -DQM_PNG_SOURCE="$PWD/build-deps"
qm_step "building quillmoor.exe" cmake --build "$win" -j"$(nproc)" --target quillmoor

# A stock Windows has every DLL the program asks for: nothing of MinGW's may be among them.
exe=$win/game/quillmoor.exe
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ { print tolower($3) }')
for dll in $imports; do
    case $dll in
    kernel32.dll | user32.dll | gdi32.dll | shell32.dll | ole32.dll | winmm.dll | d3d9.dll | \
        dsound.dll | msvcrt.dll) ;;
    *)
        echo "build-windows.sh: quillmoor.exe needs $dll, which Windows does not have" >&2
        exit 1
        ;;
    esac
done

# The game folder of the zip, made afresh.
pkg=build-windows/package
rm -rf "$pkg"
mkdir -p "$pkg" dist
x86_64-w64-mingw32-strip -o "$pkg/quillmoor.exe" "$exe"
cp -r "$native/game/XFile" "$native/game/Texture" "$native/game/Sound" "$pkg/"
version=$(qm_version)
# The notes for players, with Windows' line ends.
cmake -DREADME=README.md -DFORMAT=text -DOUTPUT="$pkg/README.md.txt" "-DTITLE=Quillmoor $version" \
    -P dist/player_notes.cmake
sed 's/$/\r/' "$pkg/README.md.txt" >"$pkg/README.txt"
rm "$pkg/README.md.txt"
sed 's/$/\r/' LICENSE >"$pkg/LICENSE.txt"
zip=dist/quillmoor-$version-windows.zip
rm -f "$zip"
(cd "$pkg" && cmake -E tar cf "../../$zip" --format=zip quillmoor.exe README.txt LICENSE.txt XFile Texture Sound)
echo "build-windows.sh: $zip ($(du -k "$zip" | cut -f1) kB)" >&2
