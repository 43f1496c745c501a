// pacing_test.cpp -- the 60 Hz timer behind Present, without a window (so without vsync)
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "platform/gl/gl_pacing.h"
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
