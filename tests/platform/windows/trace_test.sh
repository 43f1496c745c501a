#!/usr/bin/env bash
# trace_test.sh NATIVE_GAME_DIR -- the Windows build under Wine plays the full-game demo
# headless and writes the same trace, byte for byte, as the native build.
QM_SOURCE=$(cd "$(dirname "$0")/../../.." && pwd)
. "$QM_SOURCE/tests/platform/windows/wine_env.sh"
native=$1
demo=$QM_SOURCE/demos/full-game.demo
(cd "$native" && ./quillmoor --headless --playdemo "$demo" --trace "$qm_tmp/linux.jsonl") 2>/dev/null
(cd "$game" && wine ./quillmoor.exe --headless --playdemo "$demo" --trace "$qm_tmp/windows.jsonl")
if ! cmp "$qm_tmp/linux.jsonl" "$qm_tmp/windows.jsonl"; then
    echo "trace_test: the traces differ; first differing line:" >&2
    diff <(cat -n "$qm_tmp/linux.jsonl") <(cat -n "$qm_tmp/windows.jsonl") | head -c 2000 >&2
    exit 1
fi
echo "trace_test: $(wc -l <"$qm_tmp/windows.jsonl") frames, the same trace on Windows and Linux"
