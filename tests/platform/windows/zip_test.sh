#!/usr/bin/env bash
# zip_test.sh VERSION NOTES -- the zip build-windows.sh packed carries the project's version
# in its name and in the program (--version), and its README.txt is the player notes
# (NOTES, the README's Playing section as text) with Windows' line ends.
QM_SOURCE=$(cd "$(dirname "$0")/../../.." && pwd)
. "$QM_SOURCE/tests/platform/windows/wine_env.sh"
version=$1
notes=$2
zip=$QM_SOURCE/dist/quillmoor-$version-windows.zip
[ -f "$zip" ] || { echo "zip_test: no $zip" >&2; exit 1; }
mkdir "$qm_tmp/unpacked"
(cd "$qm_tmp/unpacked" && cmake -E tar xf "$zip")
for f in quillmoor.exe README.txt XFile/door.x Texture/title.png Sound/TitleBGM.wav; do
    [ -f "$qm_tmp/unpacked/$f" ] || { echo "zip_test: the zip has no $f" >&2; exit 1; }
done
if ! cmp <(sed 's/$/\r/' "$notes") "$qm_tmp/unpacked/README.txt"; then
    echo "zip_test: README.txt is not the player notes with CR LF line ends" >&2
    exit 1
fi
out=$(cd "$qm_tmp/unpacked" && wine ./quillmoor.exe --version | tr -d '\r')
case $out in
"quillmoor $version" | "quillmoor $version (commit "*")") ;;
*)
    echo "zip_test: quillmoor.exe --version says \"$out\"" >&2
    exit 1
    ;;
esac
echo "zip_test: $(basename "$zip"), $out"
