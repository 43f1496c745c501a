#!/usr/bin/env bash
# pictures_test.sh NATIVE_GAME_DIR IMAGE_COMPARE -- the Windows build draws on Direct3D 9
# under Wine what the native build draws on OpenGL: the title and a frame of each stage
# of the full-game demo (three quarters into it: its candles lit, its door rising),
# compared pixel by pixel.
QM_SOURCE=$(cd "$(dirname "$0")/../../.." && pwd)
. "$QM_SOURCE/tests/platform/windows/wine_env.sh"
native=$1 compare=$2
demo=$QM_SOURCE/demos/full-game.demo

# The frames, from a headless trace: three quarters into the part of each stage that is
# not fading (tools/stage-frames.awk, as for the README's pictures).
(cd "$native" && ./quillmoor --headless --playdemo "$demo" --trace "$qm_tmp/trace.jsonl" \
    --trace-only currentScene,fadeAlpha,stageNo) 2>/dev/null
read -r s1 s2 s3 _ < <(awk -f "$QM_SOURCE/tools/stage-frames.awk" "$qm_tmp/trace.jsonl")

# The title from a demo of 50 frames without keys: a run without a demo would be the
# player's own, which pauses when another window takes the focus. --overlays shows the
# keys on the title, as the player's own play does.
printf '50\n' >"$qm_tmp/title.demo"
shots() { # PROGRAM... -- writes $qm_tmp/$tag-{title,stage1,stage2,stage3}.png
    "$@" --window --overlays --playdemo "$qm_tmp/title.demo" --screenshot "50:$qm_tmp/$tag-title.png" \
        >/dev/null 2>&1
    "$@" --window --timedemo "$demo" --frames "$s3" --screenshot "$s1:$qm_tmp/$tag-stage1.png" \
        --screenshot "$s2:$qm_tmp/$tag-stage2.png" --screenshot "$s3:$qm_tmp/$tag-stage3.png" \
        >/dev/null 2>&1
}
(cd "$native" && tag=gl shots ./quillmoor)
(cd "$game" && tag=d3d9 shots wine ./quillmoor.exe)

failed=0
# The title is pictures placed as they are: every channel within one step. The stages
# are lit, filtered and rasterised by two pipelines; measured, they differ only in a few
# pixels along the edges of triangles (mean 0.006 to 0.008 of a step, 99th percentile
# 0), so a mean above 0.1 or a 99th percentile above 1 is a real difference in lighting,
# texturing or placing, not rasterisation.
"$compare" "$qm_tmp/gl-title.png" "$qm_tmp/d3d9-title.png" 0.05 1 1 || failed=1
for s in stage1 stage2 stage3; do
    "$compare" "$qm_tmp/gl-$s.png" "$qm_tmp/d3d9-$s.png" 0.1 1 255 "$qm_tmp/diff-$s.png" || failed=1
done
# QM_KEEP_PICTURES=DIR keeps the pictures and the differences (eight times) there.
if [ -n "${QM_KEEP_PICTURES:-}" ]; then
    cp "$qm_tmp"/*.png "$QM_KEEP_PICTURES"/
fi
exit $failed
