// present_test.cpp -- the 60 Hz timer behind Present (no window, so no vsync) and the letterbox
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "platform/gl/gl_device.h"
#include "platform/gl/gl_pacing.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {

double FramesTime(int frames)
{
    double t0 = Seconds();
    for (int i = 0; i < frames; i++)
        PacingBeforeSwap();
    return Seconds() - t0;
}

} // namespace

TEST(Pacing, TimerHoldsSixtyFramesAndDoesNotCatchUpAfterASlowFrame)
{
    PacingStart(nullptr, true);
    ASSERT_FALSE(PacingUsesVsync());
    PacingBeforeSwap(); // starts the ticks
    EXPECT_GE(FramesTime(30), 29.5 / 60);
    // A frame that took 100 ms: the frames after it still come 1/60 s apart.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PacingBeforeSwap();
    EXPECT_GE(FramesTime(3), 2.5 / 60) << "frames were rushed to catch up";
}

TEST(Pacing, UnpacedFramesDoNotWait)
{
    PacingStart(nullptr, false);
    EXPECT_LT(FramesTime(600), 0.5) << "600 frames would take 10 s paced";
}

TEST(Present, PictureKeepsItsAspectCentredInAnyWindow)
{
    struct Case {
        int w, h;
        ScreenRect want;
    } cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {1280, 1024, {0, 32, 1280, 960}},   // bars above and below
        {1920, 1080, {240, 0, 1440, 1080}}, // bars left and right
        {961, 480, {160, 0, 640, 480}},     // odd spare pixel
        {320, 100, {93, 0, 133, 100}},
        {0, 0, {0, 0, 0, 0}}, // minimised
    };
    for (const Case &c : cases) {
        ScreenRect r = LetterboxRect(c.w, c.h);
        EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.w, c.want.w) << c.w << "x" << c.h;
        EXPECT_EQ(r.h, c.want.h) << c.w << "x" << c.h;
    }
}
