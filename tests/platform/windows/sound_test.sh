#!/usr/bin/env bash
# sound_test.sh SOUND_FIND NATIVE_GAME_DIR -- the Windows build's sound under Wine: an
# ALSA configuration in the test's own HOME makes the default device a file, so Wine's
# DirectSound mix lands there (32-bit float stereo at 48 kHz); the title music, the
# jingle, the stage music, the footsteps and the fire of a short demo must be in it, and
# sounds it never plays must not. ALSA's null device does not keep time, so Wine mixes
# ahead of real time by an amount that varies, more so on a loaded machine: the demo
# plays each short sound alone, so that no two copies overlap however the mix is placed.
QM_SOURCE=$(cd "$(dirname "$0")/../../.." && pwd)
. "$QM_SOURCE/tests/platform/windows/wine_env.sh"
find_sound=$1 native=$2
cat >"$HOME/.asoundrc" <<EOF2
pcm.!default {
    type file
    slave.pcm "null"
    file "$qm_tmp/mix.raw"
    format "raw"
}
EOF2
# The prefix was made before the configuration: start Wine afresh so its driver reads it.
wineserver -k 2>/dev/null || true
(cd "$game" && wine ./quillmoor.exe --window --playdemo "$QM_SOURCE/tests/platform/windows/sound.demo") \
    >"$qm_tmp/out.txt" 2>&1 || { cat "$qm_tmp/out.txt" >&2; exit 1; }
if grep -q 'runs silent' "$qm_tmp/out.txt"; then
    echo "sound_test: the game found no sound device:" >&2
    grep 'runs silent' "$qm_tmp/out.txt" >&2
    exit 1
fi
"$find_sound" "$qm_tmp/mix.raw" 48000 "$native/Sound" TitleBGM:0.9 Start:0.7 StageBGM:0.9 \
    'Walk1|Walk2:0.6' fire:0.6 -bfall -jump01
