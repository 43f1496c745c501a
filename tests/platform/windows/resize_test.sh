#!/usr/bin/env bash
# resize_test.sh SCREEN_CHECK -- the Windows build under Wine, its window resized: the
# client area shows the whole picture scaled into its middle with black bars, as full
# screen does, whether the window is made wider than 4:3, taller, or 640 x 480 again.
# Read from the screen of an X server of the test's own.
QM_SOURCE=$(cd "$(dirname "$0")/../../.." && pwd)
export QM_PRIVATE_X=1
. "$QM_SOURCE/tests/platform/windows/wine_env.sh"
check=$(realpath "$1")
cd "$game"

fail() {
    echo "resize_test: $*" >&2
    exit 1
}

# The title for ten minutes: a demo, so the game plays on whichever window has the focus.
printf '36000\n1 ESCAPE\n' >"$qm_tmp/title.demo"
wine ./quillmoor.exe --window --playdemo "$qm_tmp/title.demo" >"$qm_tmp/out.txt" 2>&1 &
pid=$!
win=
# Bounds for a game that hangs: Wine on two loaded cores takes tens of seconds.
for _ in $(seq 1200); do
    win=$(xdotool search --name '^Quillmoor$' 2>/dev/null | head -1) || true
    [ -n "$win" ] && break
    kill -0 "$pid" 2>/dev/null || { cat "$qm_tmp/out.txt" >&2; fail "the game ended"; }
    sleep 0.1
done
[ -n "$win" ] || fail "no game window"

shows() { # W H -- whether the window's W x H client area shows the title letterboxed
    local geo x y w h
    geo=$(xwininfo -id "$win" 2>/dev/null) || return 1
    read -r x y w h < <(awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }' <<<"$geo")
    echo "client area ${w}x$h" >"$qm_tmp/check.txt"
    [ "$w" = "$1" ] && [ "$h" = "$2" ] &&
        "$check" "$qm_tmp/Xvfb_screen0" Texture/title.png "$x" "$y" "$w" "$h" >"$qm_tmp/check.txt" 2>&1
}

# First as the game made it, then resized. Each time until the window has its size and the
# next frames fill it, within 120 s for a loaded machine; a resize asked for while Wine is
# still placing the window can be lost, so it is asked for again.
for size in 640x480 1000x600 600x700 640x480; do
    w=${size%x*} h=${size#*x}
    shown=0
    for i in $(seq 600); do
        [ $((i % 10)) = 1 ] && xdotool windowsize "$win" "$w" "$h"
        shows "$w" "$h" && { shown=1; break; }
        kill -0 "$pid" 2>/dev/null || { cat "$qm_tmp/out.txt" >&2; fail "the game ended at $size"; }
        sleep 0.2
    done
    [ "$shown" = 1 ] || fail "at $size: $(cat "$qm_tmp/check.txt")"
    cat "$qm_tmp/check.txt"
done
echo "resize_test: the resized window shows the whole picture with black bars"
