// sound_alloc_test.cpp -- a warm frame of sound calls allocates nothing
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

#include "audio/sound.h"
#include "platform/headless/headless.h"
#include "tests/alloc_counter.h"
#include "tests/game/audio/wav_fixture.h"

namespace {

// What a busy stage frame asks of the sound layer, then the trace reading the log.
void OneFrame(int frame)
{
    // t grows every frame, so the positions, and the numbers the log has to print for them, differ
    // from one frame to the next.
    float t = 0.37f * frame;
    ListenerSetPosition({t, 12.5f, -t});
    ListenerSetOrientation({0.6f, -0.2f, 0.77f}, {0.1f, 0.98f, -0.05f});
    if (!(GetStatus(sndBgm) & SOUND_PLAYING))
        Play(sndBgm);
    SetPosition(sndFire1A, {t, 0, 40});
    if (!(GetStatus(sndFire1A) & SOUND_PLAYING))
        Play(sndFire1A);
    // Starts at most one idle fire slot per frame; when all of them are playing the loop ends
    // without a call to Play.
    for (SoundSlot &s : sndFire) {
        if (!(GetStatus(s) & SOUND_PLAYING)) {
            SetPosition(s, {t, 1.5f, t * 2});
            Play(s);
            break;
        }
    }
    Stop(sndDoor1);
    SetCurrentPosition(sndDoor1, 0);
    SoundLogJson();
    SoundLogClear();
    SoundFramePresented();
}

TEST(SoundFrame, AWarmFrameAllocatesNothing)
{
    ASSERT_TRUE(SoundStartup(HeadlessSoundOpen));
    std::string wav = WriteTemp("alloc.wav", MonoWav(22050, std::vector<int16_t>(2205, 300)));
    LoadSound(sndBgm, wav.c_str());
    LoadSound3D(sndFire1A, wav.c_str());
    LoadSound3D(sndDoor1, wav.c_str());
    for (SoundSlot &s : sndFire)
        LoadSound3D(s, wav.c_str());
    // Ten unmeasured frames let the log and other buffers grow to their working size. The 0.1 s
    // sound lasts six frames, so restarts are warmed up too.
    for (int f = 0; f < 10; f++)
        OneFrame(f);
    allocations = 0;
    countAllocations = true;
    for (int f = 10; f < 200; f++)
        OneFrame(f);
    // Counting stops before the check, so that nothing gtest allocates is charged to the frames.
    countAllocations = false;
    EXPECT_EQ(allocations, 0);
    SoundShutdown();
}

} // namespace
