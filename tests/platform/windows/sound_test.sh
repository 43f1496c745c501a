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
# With the file device there is no clock to mix against: when other work starves Wine's
# mixing thread (every core busy beside a build), the short sounds the game starts again
# and again come out cut in the capture, a fault of the capture and not of the game.
# Where the test may raise its Wine's priority (as root, as in a fresh root or a CI
# container), it does; and a capture that misses a sound is taken again, up to three in
# all, for a load that comes and goes. Each must hold every sound and none of the absent
# ones, and a game that never plays a sound fails all three.
boost=""
[ "$(nice -n -10 nice 2>/dev/null)" = -10 ] && boost="nice -n -10"
for capture in 1 2 3; do
    rm -f "$qm_tmp/mix.raw"
    (cd "$game" && $boost wine ./quillmoor.exe --window --playdemo "$QM_SOURCE/tests/platform/windows/sound.demo") \
        >"$qm_tmp/out.txt" 2>&1 || { cat "$qm_tmp/out.txt" >&2; exit 1; }
    if grep -q 'runs silent' "$qm_tmp/out.txt"; then
        echo "sound_test: the game found no sound device:" >&2
        grep 'runs silent' "$qm_tmp/out.txt" >&2
        exit 1
    fi
    echo "sound_test: capture $capture of 3"
    if "$find_sound" "$qm_tmp/mix.raw" 48000 "$native/Sound" TitleBGM:0.9 Start:0.7 StageBGM:0.9 \
        'Walk1|Walk2:0.6' fire:0.6 -bfall -jump01; then
        exit 0
    fi
done
echo "sound_test: no capture of three held the game's sounds" >&2
exit 1
