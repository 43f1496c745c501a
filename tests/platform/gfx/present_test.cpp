// present_test.cpp -- the 60 Hz timer behind Present (no window, so no vsync) and the letterbox
#include <algorithm>
#include <chrono>
#include <cmath>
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

// The game's 640 x 480 picture at the sizes a screen letterboxes it to, whole multiples and
// not: every third picture column (then row) lit, so each lit pixel's screen pixels can be
// told apart. Each comes out as wide as the scale (its screen pixels' shares add up to it),
// with at most one blended screen pixel at each of its edges and none at a whole multiple;
// nothing is written outside the part asked for. Scaled down, only the last holds.
TEST(PictureScale, ThePicturesPixelsKeepOneWidthAndSharpEdgesAtScreenSizes)
{
    const int w = 640, h = 480, kGuard = 3;
    const uint32_t kUntouched = 0x12345678u;
    struct Size {
        int w, h;
        const char *what;
    } sizes[] = {
        {640, 480, "the picture's own"},           {1280, 960, "twice"},
        {1920, 1440, "three times (2560 x 1440)"}, {1440, 1080, "2.25 times (1920 x 1080)"},
        {1024, 768, "1.6 times (1366 x 768)"},     {1000, 750, "1.5625 times"},
        {1707, 1280, "2.667 times, rounded"},      {2880, 2160, "4.5 times (3840 x 2160)"},
        {133, 100, "smaller (320 x 100)"},
    };
    for (const Size &z : sizes) {
        SCOPED_TRACE(std::string(z.what) + ": " + std::to_string(z.w) + " x " +
                     std::to_string(z.h));
        PictureScaler s;
        ScalerSetUp(&s, w, h, z.w, z.h);
        const int stride = z.w + 2 * kGuard;
        bool up = z.w >= w;
        for (int phase = 0; phase < 3; phase++) {
            // Red lights columns 3k + phase, green rows 3k + phase: each channel depends on one
            // axis only, and no screen pixel takes two lit pixels when scaling up.
            std::vector<uint32_t> pic((size_t)w * h);
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++)
                    pic[(size_t)y * w + x] = 0xFF000000u | (x % 3 == phase ? 0xFF0000u : 0) |
                                             (y % 3 == phase ? 0xFF00u : 0);
            std::vector<uint32_t> dst((size_t)stride * (z.h + 2 * kGuard), kUntouched);
            uint32_t *inside = &dst[(size_t)kGuard * stride + kGuard];
            ScalePicture(&s, pic.data(), w, true, inside, stride, {0, 0, z.w, z.h});
            int outside = 0;
            for (int y = 0; y < z.h + 2 * kGuard; y++)
                for (int x = 0; x < stride; x++) {
                    bool in = y >= kGuard && y < kGuard + z.h && x >= kGuard && x < kGuard + z.w;
                    outside += !in && dst[(size_t)y * stride + x] != kUntouched;
                }
            EXPECT_EQ(outside, 0) << "pixels written outside the part";
            if (!up)
                continue;
            // One screen row's red, one screen column's green: the lit runs along each axis.
            auto runs = [&](int n, int src, auto value) {
                double scale = (double)n / src;
                int bad = 0, lit = 0;
                for (int i = 0; i < n;) {
                    if (value(i) == 0) {
                        i++;
                        continue;
                    }
                    double covered = 0;
                    int blended = 0, full = 0;
                    for (; i < n && value(i) != 0; i++) {
                        covered += value(i) / 255.0;
                        blended += value(i) < 255;
                        full += value(i) == 255;
                    }
                    lit++;
                    bool whole = n % src == 0;
                    bad += std::abs(covered - scale) > 3.0 / 255 || blended > 2 ||
                           (whole && blended != 0) || full < (int)scale - 1;
                }
                EXPECT_EQ(lit, (src - phase + 2) / 3) << "lit pixels lost or merged";
                return bad;
            };
            for (int y : {0, z.h / 2, z.h - 1})
                EXPECT_EQ(
                    runs(z.w, w,
                         [&](int x) { return (int)(inside[(size_t)y * stride + x] >> 16 & 0xFF); }),
                    0)
                    << "columns wider, narrower or blurred, screen row " << y;
            for (int x : {0, z.w / 2, z.w - 1})
                EXPECT_EQ(
                    runs(z.h, h,
                         [&](int y) { return (int)(inside[(size_t)y * stride + x] >> 8 & 0xFF); }),
                    0)
                    << "rows wider, narrower or blurred, screen column " << x;
        }
    }
}
