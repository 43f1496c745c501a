#!/usr/bin/env bash
# Installs the built game into a scratch prefix, checks what a desktop needs, and plays the
# installed game from elsewhere: it finds its game folder from its own place, writes what
# it is asked to where it was started, and keeps its settings in the XDG config folder.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
xvfb=
trap '[ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null; rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "$*"; exit 1; }
sizes="16 22 24 32 48 64 128 256 512"
for f in bin/quillmoor share/quillmoor/Texture/title.png share/quillmoor/Sound/TitleBGM.wav \
    share/quillmoor/XFile/door.x share/applications/io.github.quillmoor.Quillmoor.desktop \
    share/metainfo/io.github.quillmoor.Quillmoor.metainfo.xml share/man/man6/quillmoor.6.gz \
    share/doc/quillmoor/copyright share/doc/quillmoor/changelog.gz \
    $(for n in $sizes; do echo "share/icons/hicolor/${n}x$n/apps/quillmoor.png"; done); do
    [ -e "$prefix/$f" ] || fail "missing after install: $f"
done
[ -x "$prefix/bin/quillmoor" ] || fail "the program is not executable"
[ ! -e "$prefix/share/quillmoor/quillmoor" ] || fail "a second program in the game folder"
grep -q '^Exec=quillmoor$' "$prefix/share/applications/io.github.quillmoor.Quillmoor.desktop"
# Each icon is as large as the folder it is in says.
for n in $sizes; do
    head -c 24 "$prefix/share/icons/hicolor/${n}x$n/apps/quillmoor.png" | od -An -tu1 -j16 |
        awk -v n="$n" '{ w = $1 * 16777216 + $2 * 65536 + $3 * 256 + $4
            h = $5 * 16777216 + $6 * 65536 + $7 * 256 + $8
            if (w != n || h != n) { print "icon " n "x" n " is " w "x" h; exit 1 } }'
done

# Played from another folder, and through a link on the PATH as a player would have it.
mkdir "$scratch/elsewhere" "$scratch/bin"
ln -s "$prefix/bin/quillmoor" "$scratch/bin/quillmoor"
(cd "$scratch/elsewhere" && PATH="$scratch/bin:$PATH" quillmoor --headless --frames 10 \
    --trace here.jsonl --record here.demo) || fail "the installed game did not play"
for f in here.jsonl here.demo; do
    [ -s "$scratch/elsewhere/$f" ] || fail "$f was not written where the game was started"
    [ ! -e "$prefix/share/quillmoor/$f" ] || fail "$f was written into the game folder"
done

# The settings: read from $XDG_CONFIG_HOME in the player's own play (a window), and a
# broken file is named in the warning. The window is on an X server of the test's own:
# the player's own play pauses when another window takes the focus, and would never end.
if command -v Xvfb >/dev/null; then
    mkfifo "$scratch/display"
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$scratch/display" \
        >/dev/null 2>&1 &
    xvfb=$!
    read -r -t 120 display <"$scratch/display" || fail "Xvfb did not start"
    mkdir -p "$scratch/config/quillmoor"
    printf 'broken\n' >"$scratch/config/quillmoor/settings"
    (cd "$scratch/elsewhere" && DISPLAY=":$display" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/config" \
        "$prefix/bin/quillmoor" --window --frames 5 2>"$scratch/err.txt" >/dev/null) ||
        { cat "$scratch/err.txt"; fail "no window"; }
    grep -q "warning: $scratch/config/quillmoor/settings: " "$scratch/err.txt" ||
        { cat "$scratch/err.txt"; fail "the settings were not read from XDG_CONFIG_HOME"; }
fi
echo "installed OK"
