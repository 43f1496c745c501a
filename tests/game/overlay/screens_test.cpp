// screens_test.cpp -- the screens drawn by the OpenGL device over the game's own picture:
// the keys on the title, each stage's card, the HUD, the ending card and the marked rope
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "audio/sound.h"
#include "core/image.h"
#include "overlay/overlay.h"
#include "overlay/settings.h"
#include "platform/backends.h"
#include "platform/gfx.h"
#include "platform/gl/gl_device.h"
#include "platform/openal/openal_sound.h"
#include "platform/sdl/sdl_window.h"
#include "shell/input.h"
#include "shell/loop.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "stage/candles.h"
#include "stage/jump.h"
#include "stage/locomotion.h"
#include "stage/setup.h"
#include "stage/stage_frame.h"
#include "title/title.h"

namespace {

struct Rect {
    int x, y, w, h;
};

// Pixels inside r for which the test holds.
size_t Count(const Image &img, Rect r, const std::function<bool(int, int, int)> &test)
{
    size_t n = 0;
    for (int y = r.y; y < r.y + r.h; y++)
        for (int x = r.x; x < r.x + r.w; x++) {
            const uint8_t *p = &img.rgba[((size_t)y * img.width + x) * 4];
            n += test(p[0], p[1], p[2]);
        }
    return n;
}

// Mean absolute difference of the colours inside r.
double Diff(const Image &a, const Image &b, Rect r)
{
    double s = 0;
    for (int y = r.y; y < r.y + r.h; y++)
        for (int x = r.x; x < r.x + r.w; x++)
            for (int c = 0; c < 3; c++) {
                size_t i = ((size_t)y * a.width + x) * 4 + c;
                s += std::abs(a.rgba[i] - b.rgba[i]);
            }
    return s / (3.0 * r.w * r.h);
}

bool Bright(int r, int g, int b)
{
    return r > 225 && g > 215 && b > 180;
}
bool Gold(int r, int g, int b) // the headings' letters
{
    return r > 200 && g > 130 && r - b > 40;
}
bool KeyGold(int r, int g, int b)
{
    return r > 225 && g > 180 && g < 235 && b < 170;
}
bool HintOrange(int r, int g, int b)
{
    return r > 225 && g > 130 && g < 200 && b < 140;
}
bool Flame(int r, int g, int b)
{
    return r > 225 && g > 90 && g < 235 && b < 130;
}
bool RopeRed(int r, int g, int b)
{
    return r > 120 && g < r / 2 && b < r / 2;
}

const Rect kTitleArt = {0, 0, 640, 410}; // the picture, its title and PUSH ENTER
const Rect kTitleKeys = {20, 418, 600, 58};
const Rect kCard = {90, 64, 460, 48};      // the card's heading
const Rect kHintLine = {90, 134, 460, 16}; // its third line, where a hint goes
const Rect kCandle1 = {12, 10, 26, 40}, kCandle2 = {42, 10, 26, 40};
const Rect kEnding = {60, 188, 520, 130};

struct Screens : ::testing::Test {
    std::string out;
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY";
        ASSERT_EQ(chdir(QM_GAME_DIR), 0);
        Options opt;
        opt.display = DISPLAY_WINDOW;
        opt.overlays = true;
        const Backends desktop = {SdlWindowBackend(), CreateGLDevice, OpenALSoundOpen};
        ASSERT_EQ(StartUp(opt, desktop), 0);
        device->SetPacing(false);
        device->KeepFrames(true);
        dragon.walkDivisor = 5.2f;
        dragon.jumpPower = 0.6f;
        out = std::string(QM_OUTPUT_DIR) + "/overlay";
        mkdir(QM_OUTPUT_DIR, 0755);
        mkdir(out.c_str(), 0755);
    }
    void TearDown() override
    {
        if (device)
            ShutDown();
    }
    // Runs n frames of the current scene; the picture of the last one in *img.
    void Frames(int n, Image *img, const char *name)
    {
        for (int i = 0; i < n; i++) {
            InputBeginFrame();
            scenes.current();
            SoundFramePresented();
        }
        ASSERT_TRUE(device->ReadBackBuffer(img));
        std::vector<uint8_t> png;
        if (EncodePng(*img, &png))
            if (FILE *f = std::fopen((out + "/" + name + ".png").c_str(), "wb")) {
                std::fwrite(png.data(), 1, png.size(), f);
                std::fclose(f);
            }
    }
};

TEST_F(Screens, TitleKeysLeaveTheArtAndThePromptAlone)
{
    Image bare, keys;
    OverlayStartUp(false, false);
    title.blinkAlpha = 255;
    title.blinkStep = -1;
    scenes.current = TitleFrame;
    Frames(1, &bare, "title-bare");
    OverlayStartUp(true, false);
    title.blinkAlpha = 255;
    title.blinkStep = -1;
    Frames(1, &keys, "title-keys");
    EXPECT_LT(Diff(bare, keys, kTitleArt), 0.01) << "the keys cover the title picture";
    EXPECT_GT(Diff(bare, keys, kTitleKeys), 8);
    EXPECT_GT(Count(keys, kTitleKeys, KeyGold), 300u) << "no key names on the title";
    EXPECT_GT(Count(keys, kTitleKeys, Bright), 300u) << "no words beside them";
}

TEST_F(Screens, EachStageOpensWithItsCardAndTheHudShowsItsCandles)
{
    void (*const starts[3])() = {StartStage1, LoadStage2, LoadStage3};
    const bool hint[3] = {true, false, true}; // stage 1: the keys; stage 3: fire burns
    for (int s = 0; s < 3; s++) {
        SCOPED_TRACE(s + 1);
        scenes.fadeAlpha = 255;
        starts[s]();
        scenes.current = StageFrame;
        std::string name = "stage" + std::to_string(s + 1);
        Image card, later;
        Frames(20, &card, (name + "-card").c_str()); // in the fade-in
        EXPECT_GT(scenes.fadeAlpha, 100);
        EXPECT_EQ(OverlayNow().cardStage, s + 1);
        EXPECT_GT(Count(card, kCard, Gold), 600u) << "no heading on the card";
        if (hint[s])
            EXPECT_GT(Count(card, kHintLine, HintOrange), 100u) << "no hint on the card";
        else
            EXPECT_LT(Count(card, kHintLine, HintOrange), 10u);
        Frames(280, &later, (name + "-later").c_str());
        EXPECT_EQ(OverlayNow().cardStage, 0) << "the card stays too long";
        EXPECT_LT(Count(later, kCard, Gold), 40u) << "the card is still there";
        EXPECT_EQ(scenes.fadeAlpha, 0);

        // The candles: lit as the stage has them, both once the second burns, none with H.
        size_t lit1 = Count(later, kCandle1, Flame), lit2 = Count(later, kCandle2, Flame);
        EXPECT_EQ(lit1 > 15, candles[0].lit != 0) << lit1;
        EXPECT_EQ(lit2 > 15, candles[1].lit != 0) << lit2;
        candles[0].lit = candles[1].lit = 1;
        Image both, bare;
        Frames(1, &both, (name + "-candles").c_str());
        EXPECT_GT(Count(both, kCandle1, Flame), 15u);
        EXPECT_GT(Count(both, kCandle2, Flame), 15u);
        settings.hud = 0;
        Frames(1, &bare, (name + "-no-hud").c_str());
        EXPECT_LT(Count(bare, kCandle1, Flame) + Count(bare, kCandle2, Flame), 5u);
        settings.hud = 1;
    }
}

TEST_F(Screens, AfterStageThreeTheEndingCardShowsUntilEnter)
{
    Image bare, ending, entered;
    OverlayStartUp(false, false);
    scenes.current = TitleFrame;
    Frames(1, &bare, "title-bare");
    OverlayStartUp(true, false);
    // The title's fade starts stage 1, stage 3 is set up, and the dragon stands past its door.
    scenes.startRequested = 1;
    scenes.fadeAlpha = 252;
    Frames(1, &ending, "ending-start");
    ASSERT_EQ(scenes.current, StageFrame);
    LoadStage3();
    Frames(5, &ending, "ending-stage3");
    dragon.pos = {28, 16, 48};
    for (Mat4 &m : camera.rootHistory)
        m._41 = 28, m._42 = 16, m._43 = 48;
    scenes.fadeAlpha = 250;
    Frames(1, &ending, "ending-door");
    ASSERT_EQ(scenes.current, TitleFrame) << "the door did not end stage 3";
    Frames(2, &ending, "ending");
    EXPECT_TRUE(OverlayNow().ending);
    EXPECT_EQ(OverlayNow().playFrames, 6); // the five of stage 3 and the one at its door
    EXPECT_GT(Diff(bare, ending, kEnding), 20) << "no ending card";
    EXPECT_GT(Count(ending, kEnding, HintOrange), 100u) << "no best time";
    EXPECT_LT(Count(ending, kTitleKeys, KeyGold), 20u) << "the keys show beside the card";
    EXPECT_EQ(settings.bestFrames, 6) << "the first whole play is the best";
    scenes.startRequested = 1; // Enter
    Frames(1, &entered, "ending-entered");
    EXPECT_LT(Diff(bare, entered, kEnding), 4) << "the card stays after Enter";
    EXPECT_FALSE(OverlayNow().ending);
}

// Where the player first sees the hanging block, turned left from the start of stage 3:
// the rope's red strand shows, on the swinging part and on the slanted one.
TEST_F(Screens, TheRopeOfStageThreeIsPlainlyVisibleFromTheStart)
{
    OverlayStartUp(false, false);
    scenes.fadeAlpha = 0;
    LoadStage3();
    scenes.current = StageFrame;
    camera.yaw = dragon.heading = -40;
    Image img;
    Frames(20, &img, "stage3-rope");
    // About 400 with the marked rope; none with a plain hemp one.
    EXPECT_GT(Count(img, {0, 0, 640, 480}, RopeRed), 150u);
}

// At the door of stage 1, faster than the best run: the split under the candles, its
// difference in green, the next stage's card moved below it. Watching a run, the frames
// before it go by under a card that shows how far.
TEST_F(Screens, TheSplitShowsUnderTheCandlesAndTheWatchCardHowFar)
{
    const long best[3] = {600, 600, 600};
    OverlayRaceStages(best);
    scenes.startRequested = 1;
    scenes.fadeAlpha = 252;
    Image img;
    Frames(1, &img, "split-start"); // the fade ends: the play begins
    ASSERT_EQ(scenes.current, StageFrame);
    scenes.fadeAlpha = 0;
    Frames(30, &img, "split-stage1");
    LoadStage2();
    Frames(1, &img, "split");
    EXPECT_EQ(OverlayNow().split.substr(0, 16), "Stage 1 0:00.5  ") << OverlayNow().split;
    const Rect splitLine = {6, 58, 200, 30};
    auto ahead = [](int r, int g, int b) { return g > 200 && r < 180 && b < 180; };
    EXPECT_GT(Count(img, splitLine, Bright), 80u) << "no time under the candles";
    EXPECT_GT(Count(img, splitLine, ahead), 30u) << "no difference in green";
    const Rect below = {90, 100, 460, 40};
    EXPECT_GT(Count(img, below, Gold), 600u) << "the card is not below the split";

    const Rect bar = {160, 250, 320, 30}; // below the card's words
    auto barGold = [](int r, int g, int b) { return r > 240 && g > 180 && g < 215 && b < 120; };
    Image none, half;
    DrawWatchCard(0);
    ASSERT_TRUE(device->ReadBackBuffer(&none));
    DrawWatchCard(0.5);
    ASSERT_TRUE(device->ReadBackBuffer(&half));
    std::vector<uint8_t> png;
    if (EncodePng(half, &png))
        if (FILE *f = std::fopen((out + "/watch-card.png").c_str(), "wb")) {
            std::fwrite(png.data(), 1, png.size(), f);
            std::fclose(f);
        }
    EXPECT_GT(Count(half, {0, 0, 640, 480}, Gold), 300u) << "no heading on the card";
    size_t filled = Count(half, bar, barGold);
    EXPECT_GT(filled, 400u) << "no bar";
    EXPECT_LT(Count(none, bar, barGold), filled / 10) << "the bar does not follow the share";
}

} // namespace
