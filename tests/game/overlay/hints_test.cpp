// hints_test.cpp -- the hint compass: when it shows, and which way its needle points
#include <cmath>
#include <gtest/gtest.h>
#include <unistd.h>

#include "overlay/overlay.h"
#include "overlay/settings.h"
#include "overlay/text.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_gfx.h"
#include "platform/window.h"
#include "shell/game_state.h"
#include "shell/scene.h"
#include "stage/candles.h"
#include "stage/door.h"
#include "stage/dragon.h"
#include "stage/setup.h"
#include "stage/stage_frame.h"

namespace {

// Drives the hint compass on the headless device by drawing stage overlays, without running the
// game's own frames. Each test sets candles, camera, dragon and door directly, calls Frames to let
// the hint clock run, then compares the state from OverlayNow with the sprite Needle finds among
// the draws. The clock counts drawn overlay frames, so 2400 of them stand for 40 seconds at 60 a
// second.
struct Hints : ::testing::Test {
    HeadlessDevice *dev = nullptr;
    char cwd[4096] = "";

    void SetUp() override
    {
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        // The game's files are opened by relative paths, so the directory must change before the
        // overlay starts; TearDown goes back to the saved one.
        ASSERT_EQ(chdir(QM_GAME_DIR), 0);
        window = HeadlessWindow();
        device = CreateHeadlessDevice();
        dev = AsHeadless(device);
        ResetGameState();
        settings = Settings();
        ASSERT_TRUE(OverlayStartUp(true, false));
        // Makes the overlay take the current scene for a stage, though StageFrame itself is never
        // called here.
        scenes.current = StageFrame;
        stage.number = 1;
    }
    void TearDown() override
    {
        OverlayShutDown();
        delete device;
        device = nullptr;
        EXPECT_EQ(chdir(cwd), 0);
    }
    // Stage frames as far as the screens see them.
    void Frames(int n)
    {
        for (int i = 0; i < n; i++) {
            dev->BeginScene();
            DrawOverlays(OVERLAY_STAGE);
        }
    }
    // The needle drawn this frame: its turn from straight up, clockwise; NAN for none.
    float Needle()
    {
        // The needle is recognised by the part of the texture it is drawn from, as the draw
        // records carry no name for it.
        SourceRect r = IconRect(ICON_COMPASS);
        for (const DrawRecord &d : dev->draws)
            if (d.kind == DRAW_SPRITE && d.src.left == r.left && d.src.top == r.top &&
                d.src.right == r.right)
                return std::atan2(d.world._12, d.world._11);
        return NAN;
    }
};

TEST_F(Hints, TheCompassShowsAfterFortySecondsWithoutACandleLitAndOnlyWithHintsOn)
{
    // One candle burns and one doesn't, so the compass has a target while the clock runs.
    candles[0].lit = 1;
    candles[1].stand = MatrixTranslation(0, 0, 40);
    camera.eye = {0, 4, -13};
    camera.at = {0, 4, 0};
    // One frame short of 40 seconds, to pin the exact frame on which the compass appears.
    Frames(2399);
    EXPECT_FALSE(OverlayNow().compass) << "before 40 s";
    EXPECT_TRUE(std::isnan(Needle()));
    Frames(1);
    EXPECT_TRUE(OverlayNow().compass);
    EXPECT_FALSE(std::isnan(Needle()));
    candles[1].lit = 1; // both burn: the clock starts again, now for the door
    Frames(1);
    EXPECT_FALSE(OverlayNow().compass);
    Frames(2400);
    EXPECT_TRUE(OverlayNow().compass);
    settings.hints = 0;
    Frames(1);
    EXPECT_FALSE(OverlayNow().compass);
    EXPECT_TRUE(std::isnan(Needle()));
}

TEST_F(Hints, TheNeedlePointsToTheNearestUnlitCandleThenToTheDoorAsTheCameraSeesThem)
{
    const float pi = 3.14159265f;
    // Angles are measured from the dragon but turned by the camera's view. Looking along +z, +x is
    // to the right; looking along +x, a candle at +z is to the left, hence -pi / 2. With two unlit
    // candles 30 and 100 away, the one at 30 wins. For the door, the dragon at x = 10 sees it 10
    // to the left and 41.1 ahead, about -0.24 radians.
    struct Case {
        const char *what;
        Vec3 eye, at, dragon;
        int lit[2];
        Vec3 stand[2];
        float angle; // clockwise from straight up on the screen
    } cases[] = {
        {"straight ahead", {0, 4, -13}, {0, 4, 0}, {0, 0, 0}, {1, 0}, {{9, 0, 9}, {0, 0, 40}}, 0},
        {"to the right",
         {0, 4, -13},
         {0, 4, 0},
         {0, 0, 0},
         {1, 0},
         {{9, 0, 9}, {40, 0, 0}},
         pi / 2},
        {"to the left",
         {0, 4, -13},
         {0, 4, 0},
         {0, 0, 0},
         {1, 0},
         {{9, 0, 9}, {-40, 0, 0}},
         -pi / 2},
        {"behind", {0, 4, -13}, {0, 4, 0}, {0, 0, 0}, {1, 0}, {{9, 0, 9}, {0, 0, -40}}, pi},
        {"ahead, the camera looking along x",
         {-13, 4, 0},
         {0, 4, 0},
         {0, 0, 0},
         {1, 0},
         {{9, 0, 9}, {0, 0, 40}},
         -pi / 2},
        {"the nearer of two",
         {0, 4, -13},
         {0, 4, 0},
         {0, 0, 0},
         {0, 0},
         {{30, 0, 0}, {0, 0, -100}},
         pi / 2},
        {"from where the dragon stands",
         {0, 4, 7},
         {0, 4, 20},
         {0, 0, 20},
         {1, 0},
         {{9, 0, 9}, {0, 0, 0}},
         pi},
        {"the door once both burn",
         {10, 4, -13},
         {10, 4, 0},
         {10, 0, 0},
         {1, 1},
         {{9, 0, 9}, {0, 0, 40}},
         std::atan2(-10.0f, 41.1f)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ResetGameState();
        scenes.current = StageFrame;
        stage.number = 1;
        door.pos = {0, 0, 41.1f};
        camera.eye = c.eye;
        camera.at = c.at;
        dragon.pos = c.dragon;
        for (int i = 0; i < 2; i++) {
            candles[i].lit = c.lit[i];
            candles[i].stand = MatrixTranslation(c.stand[i]);
        }
        // One frame more than the 2400, because the first may be spent noticing that the stage
        // number changed.
        Frames(2401);
        ASSERT_TRUE(OverlayNow().compass);
        float needle = Needle();
        // Straight behind is both +pi and -pi.
        float off = std::remainder(needle - c.angle, 2 * pi);
        // The remainder brings the difference into -pi to pi, so a needle at -pi against an
        // expected pi gives 0 instead of a full turn.
        EXPECT_NEAR(off, 0, 1e-3) << needle;
        EXPECT_NEAR(std::remainder(OverlayNow().compassAngle - c.angle, 2 * pi), 0, 1e-3);
        stage.number = 2; // the next case starts the clock again as a stage of its own
        Frames(1);
    }
}

} // namespace
