// present_test.cpp -- the 60 Hz timer behind Present (no window, so no vsync) and the letterbox
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "platform/gl/gl_device.h"
#include "platform/gl/gl_pacing.h"
#include "platform/shared/picture_scale.h"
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

namespace {

// A picture of w x h pixels, each a different colour.
std::vector<uint32_t> Noise(int w, int h, uint32_t seed)
{
    std::vector<uint32_t> p((size_t)w * h);
    for (uint32_t &v : p) {
        seed = seed * 1664525u + 1013904223u;
        v = 0xFF000000u | (seed >> 8);
    }
    return p;
}

} // namespace

// Each picture pixel covers the screen pixels it lies under, and no more: a lone white
// pixel in black comes out as wide as the scale, give or take the blends at its two
// edges, at a whole multiple as exactly that many copies, and never shimmering wider.
TEST(PictureScale, EachPixelCoversWhatItLiesUnderAtAnyScale)
{
    const int kSrc = 16;
    for (int n : {16, 32, 36, 48, 20, 23, 40, 57}) {
        PictureScaler s;
        ScalerSetUp(&s, kSrc, 1, n, 1);
        double scale = (double)n / kSrc;
        for (int lit = 0; lit < kSrc; lit++) {
            std::vector<uint32_t> src(kSrc, 0xFF000000u), dst((size_t)n, 0);
            src[(size_t)lit] = 0xFFFFFFFFu;
            ScalePicture(&s, src.data(), kSrc, false, dst.data(), n, {0, 0, n, 1});
            double covered = 0;
            int full = 0, blended = 0;
            for (uint32_t p : dst) {
                int v = (int)(p & 0xFF);
                EXPECT_EQ((p >> 8) & 0xFF, (uint32_t)v) << "the channels blend alike";
                covered += v / 255.0;
                full += v == 255;
                blended += v > 0 && v < 255;
            }
            SCOPED_TRACE("screen " + std::to_string(n) + ", pixel " + std::to_string(lit));
            EXPECT_NEAR(covered, scale, 2.0 / 256 + 1e-9);
            EXPECT_LE(blended, 2);
            EXPECT_GE(full, (int)scale - 1);
            EXPECT_LE(full, (int)scale + 1);
            if (n % kSrc == 0) {
                EXPECT_EQ(full, n / kSrc) << "a whole multiple is the nearest pixel";
            }
        }
    }
}

// Scaling only what changed leaves the same screen as scaling everything, the picture's
// rows read bottom first (as OpenGL gives them) or top first.
TEST(PictureScale, APartScaledAgainMatchesTheWholeScaledAgain)
{
    const int w = 64, h = 48, W = 150, H = 110;
    for (bool bottomUp : {false, true}) {
        std::vector<uint32_t> pic = Noise(w, h, 1), flipped((size_t)w * h);
        PictureScaler s;
        ScalerSetUp(&s, w, h, W, H);
        std::vector<uint32_t> screen((size_t)W * H, 0), fresh((size_t)W * H, 0);
        ScalePicture(&s, pic.data(), w, bottomUp, screen.data(), W, {0, 0, W, H});
        PictureRect part = {20, 7, 9, 30}; // top-first rows of the picture
        std::vector<uint32_t> change = Noise(part.w, part.h, 2);
        for (int y = 0; y < part.h; y++)
            for (int x = 0; x < part.w; x++) {
                int row = bottomUp ? h - 1 - (part.y + y) : part.y + y;
                pic[(size_t)row * w + part.x + x] = change[(size_t)y * part.w + x];
            }
        ScalePicture(&s, pic.data(), w, bottomUp, screen.data(), W, ScaledPart(s, part));
        ScalePicture(&s, pic.data(), w, bottomUp, fresh.data(), W, {0, 0, W, H});
        EXPECT_EQ(screen, fresh) << (bottomUp ? "bottom first" : "top first");
        // Either way up, the screen's top row comes from the picture's top row.
        for (int y = 0; y < h; y++)
            std::copy_n(&pic[(size_t)y * w], w, &flipped[(size_t)(h - 1 - y) * w]);
        std::vector<uint32_t> other((size_t)W * H, 0);
        ScalePicture(&s, flipped.data(), w, !bottomUp, other.data(), W, {0, 0, W, H});
        EXPECT_EQ(other, fresh);
    }
}
