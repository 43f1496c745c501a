#!/usr/bin/env bash
# reset_test.sh NATIVE_GAME_DIR IMAGE_COMPARE -- after a device reset, as a lost device
# needs (a locked screen, a display change), the Windows build draws on as before: reset
# a few frames before a frame of stage 1 of the full-game demo (the sun, both candles
# and their lights on), it draws there what the native build draws on OpenGL, within the
# limits of the pictures test. A windowed device is never lost under Wine, so the game's
# test hook resets it after the given number of frames, through the path a lost device
# takes.
QM_SOURCE=$(cd "$(dirname "$0")/../../.." && pwd)
. "$QM_SOURCE/tests/platform/windows/wine_env.sh"
native=$1 compare=$2
demo=$QM_SOURCE/demos/full-game.demo

(cd "$native" && ./quillmoor --headless --playdemo "$demo" --trace "$qm_tmp/trace.jsonl" \
    --trace-only currentScene,fadeAlpha,stageNo) 2>/dev/null
read -r s1 _ < <(awk -f "$QM_SOURCE/tools/stage-frames.awk" "$qm_tmp/trace.jsonl")

(cd "$native" && ./quillmoor --window --timedemo "$demo" --frames "$s1" \
    --screenshot "$s1:$qm_tmp/gl.png") >/dev/null 2>&1
(cd "$game" && QM_D3D9_RESET_AFTER=$((s1 - 10)) wine ./quillmoor.exe --window --timedemo "$demo" \
    --frames "$s1" --screenshot "$s1:$qm_tmp/d3d9.png") >"$qm_tmp/out.txt" 2>&1
grep -q "device was reset" "$qm_tmp/out.txt" || {
    cat "$qm_tmp/out.txt" >&2
    echo "reset_test: the device was not reset" >&2
    exit 1
}
"$compare" "$qm_tmp/gl.png" "$qm_tmp/d3d9.png" 0.1 1 255 "$qm_tmp/diff.png" || {
    [ -n "${QM_KEEP_PICTURES:-}" ] && cp "$qm_tmp"/*.png "$QM_KEEP_PICTURES"/
    exit 1
}
