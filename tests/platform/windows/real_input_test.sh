#!/usr/bin/env bash
# real_input_test.sh -- the Windows build under Wine, driven by real X key events: the
# start-up question answered with N gives a 640 x 480 window, where Enter, walking for
# two seconds of frames, Escape and Escape play and quit with status 0 (silent: there is no sound
# device, and the game says so in one line); answered with Y it gives
# full screen, which F11 turns back into the window and Alt+Enter into full screen again.
QM_SOURCE=$(cd "$(dirname "$0")/../../.." && pwd)
export QM_PRIVATE_X=1
. "$QM_SOURCE/tests/platform/windows/wine_env.sh"
cd "$game"

fail() {
    echo "real_input_test: $*" >&2
    exit 1
}

# The bounds below are for a game that hangs: Wine on two loaded cores takes tens of
# seconds to show a window.
wait_window() { # NAME -- prints the id of the first window so named, within 120 s
    local w
    for _ in $(seq 1200); do
        w=$(xdotool search --name "$1" 2>/dev/null | head -1) || true
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.1
    done
    return 1
}

size_of() { xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }

has_size() { # WINDOW WxH -- whether the window's client area comes to that size within 60 s
    for _ in $(seq 600); do
        [ "$(size_of "$1")" = "$2" ] && return 0
        sleep 0.1
    done
    return 1
}

# The game saves every 20th frame: the test follows its frames, not the clock, so that a
# slow machine has the keys held for as many frames as a fast one.
shots=$qm_tmp/shots
shot_args=()
for f in $(seq 20 20 4000); do shot_args+=(--screenshot "$f:$shots/f$f.png"); done
seen=0
wait_frames() { # N -- waits until the game is at least N frames further on
    while [ -e "$shots/f$((seen + 20)).png" ]; do seen=$((seen + 20)); done
    local want=$(((seen + $1 + 19) / 20 * 20))
    until [ -e "$shots/f$want.png" ]; do
        kill -0 "$pid" 2>/dev/null || fail "the game ended before frame $want"
        sleep 0.05
    done
    seen=$want
}

start_and_answer() { # KEY -- starts the game and answers the question with KEY
    rm -rf "$shots"
    mkdir -p "$shots"
    seen=0
    wine ./quillmoor.exe --trace "$qm_tmp/trace.jsonl" "${shot_args[@]}" >"$qm_tmp/out.txt" 2>&1 &
    pid=$!
    box=$(wait_window 'ウインドウモード選択') || fail "no start-up question"
    # A box just shown may not take keys yet: the key again until the game's window comes.
    for _ in $(seq 3); do
        xdotool windowfocus --sync "$box" key "$1" 2>/dev/null || true
        win=$(wait_window '^Quillmoor$') && break
    done
    [ -n "$win" ] || fail "no game window after answering $1"
    wait_frames 20 # the game runs and reads the keys
}

finish() { # waits for the game; it must quit with status 0
    local rc=0
    wait "$pid" || rc=$?
    [ "$rc" = 0 ] || { cat "$qm_tmp/out.txt" >&2; fail "the game quit with status $rc"; }
    # No sound device here: a silent game that says so once.
    [ "$(grep -c 'no sound device.*runs silent' "$qm_tmp/out.txt")" = 1 ] ||
        { cat "$qm_tmp/out.txt" >&2; fail "no single line about the silent game"; }
}

# N: a window whose client area is 640 x 480; play, then back to the title and out.
start_and_answer n
has_size "$win" 640x480 || fail "window answer gave a client area of $(size_of "$win")"
xdotool windowfocus --sync "$win" key Return
wait_frames 120 # the start fade, 85 frames
xdotool windowfocus --sync "$win" keydown Up
wait_frames 120
xdotool keyup Up
wait_frames 20
xdotool key Escape
wait_frames 30
xdotool key Escape
finish
# The keys reached the game: it played a stage, the dragon walked, and it ended on the title.
walked=$(awk -F'"dragonPos":' '/"currentScene":"StageFrame"/ {
        split($2, p, "]"); if (!first) first = p[1]; last = p[1]; n++ }
    END { print n + 0, (first != last) }' "$qm_tmp/trace.jsonl")
[ "${walked#* }" = 1 ] && [ "${walked% *}" -ge 60 ] ||
    fail "the trace shows no stage played or no walking ($walked: stage frames, moved)"
tail -1 "$qm_tmp/trace.jsonl" | grep -q '"currentScene":"TitleFrame"' || fail "the game did not end on the title"

# Y: full screen over the whole 1024 x 768 screen; F11 gives the window back, Alt+Enter
# full screen again; Escape quits.
start_and_answer y
has_size "$win" 1024x768 || fail "full screen answer gave $(size_of "$win")"
xdotool windowfocus --sync "$win" key F11
has_size "$win" 640x480 || fail "F11 gave a client area of $(size_of "$win")"
xdotool windowfocus --sync "$win" key alt+Return
has_size "$win" 1024x768 || fail "Alt+Enter gave $(size_of "$win")"
xdotool windowfocus --sync "$win" key Escape
finish
echo "real_input_test: the question, the window, full screen, F11 and the game's keys work"
