// title_test.cpp -- the title frame: blink, start fade, Enter, music
#include <algorithm>
#include <cstring>

#include "shell_fixture.h"
#include "stage/jump.h"
#include "stage/locomotion.h"
#include "stage/stage_frame.h"

using TitleTest = HeadlessGame;

// Plays the title headless, one Frame call per game frame with chosen key bits, then reads what
// the device and the sound log recorded for it. The fade, blink and scene state lives in globals
// and carries over from frame to frame, so the expected values depend on how many frames have run
// since the set-up. Alpha gives -1 for a missing sprite, so a sprite that was not drawn fails the
// comparison and no null record is read.
static int Alpha(const DrawRecord *d)
{
    return d ? (int)(d->color >> 24) : -1;
}

TEST_F(TitleTest, DrawsPictureBlinkAndFadeWithTheirSpritePlacements)
{
    Frame(0);
    ASSERT_EQ(dev->framesPresented, 1);
    // Together these two lines pin the count at exactly three sprites, 0 to 2, which the loop
    // below reads without a null check.
    ASSERT_NE(Sprite(2), nullptr);
    EXPECT_EQ(Sprite(3), nullptr);
    struct {
        SourceRect src;
        Mat4 transform;
        uint32_t rgb;
    } want[] = {
        {{0, 0, 640, 480}, MatrixScaling(1, 1, 0), 0xFFFFFF},
        {{0, 0, 420, 58}, MatrixTranslation(120, 320, 0), 0xFFFFFF},
        {{1, 1, 2, 2}, MatrixScaling(640, 480, 1), 0x000000},
    };
    for (int i = 0; i < 3; i++) {
        const DrawRecord *d = Sprite(i);
        EXPECT_EQ(std::memcmp(&d->src, &want[i].src, sizeof(SourceRect)), 0) << i;
        EXPECT_EQ(std::memcmp(&d->world, &want[i].transform, sizeof(Mat4)), 0) << i;
        // The top byte is masked off because the alpha changes from frame to frame.
        EXPECT_EQ(d->color & 0xFFFFFF, want[i].rgb) << i;
    }
    EXPECT_EQ(Alpha(Sprite(0)), 255);
    EXPECT_EQ(dev->lastClearColor, 0xFF000000u);
}

TEST_F(TitleTest, BlinkRunsTriangleWaveWithPeriod102)
{
    // The value drawn is the one before the step: 0, 5, ..., 255, 250, ..., 5, 0, ...
    for (int i = 0; i < 2 * 102 + 3; i++) {
        Frame(0);
        int k = i % 102;
        // Rises for 51 steps and falls for 51: k = 51 gives 255, k = 52 gives 250, k = 101 gives
        // 5, and frame 103 starts again at 0.
        int expected = 5 * (k <= 51 ? k : 102 - k);
        ASSERT_EQ(Alpha(Sprite(1)), expected) << "frame " << i + 1;
    }
}

TEST_F(TitleTest, StartFadeTakes85FramesWith252InTheLastTitleFrame)
{
    // Enter seen once, held, or pressed again during the fade: the same fade.
    struct Case {
        const char *name;
        std::vector<int> enterFrames; // 1-based frames with Enter down
    } cases[] = {
        {"tap", {1}},
        {"held", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"second press", {1, 40, 41}},
    };
    for (const Case &c : cases) {
        // The fixture's own set-up serves the first case; each later one needs a fresh game, or it
        // would start with the fade already finished.
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        for (int f = 1; f <= 85; f++) {
            bool enter =
                std::find(c.enterFrames.begin(), c.enterFrames.end(), f) != c.enterFrames.end();
            Frame(enter ? Keys({GAME_START}) : 0);
            // The sprite shows the alpha from before this frame's step of 3: frame 1 draws 0 and
            // leaves 3, frame 85 draws 252 and leaves 255.
            ASSERT_EQ(Alpha(Sprite(2)), 3 * (f - 1)) << c.name << " frame " << f;
            ASSERT_EQ(scenes.fadeAlpha, 3 * f) << c.name << " frame " << f;
            ASSERT_EQ(scenes.startRequested, 1);
            if (f < 85) {
                ASSERT_EQ(scenes.current, TitleFrame) << c.name << " frame " << f;
            }
        }
        EXPECT_EQ(scenes.fadeAlpha, 255) << c.name;
        EXPECT_EQ(dev->framesPresented, 85) << c.name; // the hand-over frame is presented
    }
}

TEST_F(TitleTest, FadeCompletionHandsOverToStage)
{
    Frame(Keys({GAME_START}));
    for (int f = 2; f <= 85; f++)
        Frame(0);
    EXPECT_EQ(scenes.current, StageFrame);
    EXPECT_EQ(scenes.fadeAlpha, 255);
    EXPECT_EQ(scenes.startRequested, 1);
}

TEST_F(TitleTest, EnterSetsMovementTuningAndPlaysStartEveryFrameWithoutRestart)
{
    // Zeroed first so that the values checked below can only have come from the frames with Enter.
    dragon.walkDivisor = 0;
    dragon.jumpPower = 0;
    for (int f = 0; f < 10; f++) {
        Frame(Keys({GAME_START}));
        EXPECT_NE(std::strstr(SoundLogJson(), "[\"Play\",\"sndStart\"]"), nullptr) << f;
    }
    EXPECT_EQ(dragon.walkDivisor, 5.2f);
    EXPECT_EQ(dragon.jumpPower, 0.6f);
    // Ten Play calls were logged but the buffer started once, since playing a sound that still
    // runs does not restart it.
    EXPECT_EQ(HeadlessSoundPlayCount(sndStart.buffer), 1);
    Frame(0);
    EXPECT_EQ(std::strstr(SoundLogJson(), "sndStart"), nullptr);
}

TEST_F(TitleTest, MusicIsRestartedWhenItHasStopped)
{
    Frame(0);
    EXPECT_TRUE(HeadlessSoundPlaying(sndBgm.buffer));
    EXPECT_EQ(HeadlessSoundPlayCount(sndBgm.buffer), 1);
    Frame(0);
    EXPECT_EQ(HeadlessSoundPlayCount(sndBgm.buffer), 1);
    Stop(sndBgm);
    Frame(0);
    EXPECT_EQ(HeadlessSoundPlayCount(sndBgm.buffer), 2);
}
