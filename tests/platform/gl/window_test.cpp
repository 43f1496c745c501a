// window_test.cpp -- what the GL device's window shows, read from an X server of the test's
// own (on a shared one, another test's window over it would show instead)
#include <SDL.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/gl/gl_device.h"
#include "platform/sdl/sdl_window.h"
#include "platform/shared/picture_scale.h"
#include "platform/shared/texture.h"
#include "platform/window.h"
#include "tests/own_x.h"
#include "tests/platform/gl/window_pixels.h"

namespace {

bool HaveXvfb()
{
    return std::system("command -v Xvfb >/dev/null 2>&1") == 0;
}

// An X server of the test's own with a w x h screen, as DISPLAY.
bool OwnDisplay(OwnX *x, int w, int h)
{
    if (!StartOwnX(x, w, h, "/dev/null"))
        return false;
    setenv("DISPLAY", x->display.c_str(), 1);
    return true;
}

struct Frame {
    uint32_t clear, blink; // the clear colour; the blinking sprite's colour
    float x;               // where the moving sprite is
    const char *what;
};

const Frame frames[] = {
    {0xFF102030, 0x80FFFFFF, 200, "first"},
    {0xFF102030, 0x40FFFFFF, 200, "the blink fades"},
    {0xFF102030, 0x00FFFFFF, 210, "the blink is gone, the sprite moves"},
    {0xFF102030, 0x00FFFFFF, 210, "nothing changes"},
    {0xFF102030, 0xFFFF8040, 210.5f, "the blink comes back coloured, half a pixel on"},
    {0xFF304050, 0xFFFF8040, 210.5f, "another clear colour"},
};

void Draw(Device *gl, Texture *tex, const Frame &f)
{
    gl->BeginScene();
    gl->Clear(f.clear, 1);
    gl->SpriteSetTransform(MatrixScaling(4, 4, 1));
    gl->SpriteBegin();
    gl->SpriteDraw(tex, {0, 0, 64, 64}, 0xFFFFFFFF); // the backdrop, 256 x 256
    gl->SpriteEnd();
    gl->SpriteSetTransform(MatrixTranslation(50, 60, 0));
    gl->SpriteBegin();
    gl->SpriteDraw(tex, {8, 8, 40, 24}, f.blink);
    gl->SpriteEnd();
    gl->SpriteSetTransform(MatrixRotationZ(0.3f) * MatrixTranslation(f.x, 300, 0));
    gl->SpriteBegin();
    gl->SpriteDraw(tex, {0, 0, 64, 64}, 0xC0FFFFFF);
    gl->SpriteEnd();
    gl->EndScene();
}

// The 640 x 480 frame as a window of w x h should show it: scaled into its letterbox by
// the CPU scaler, black around.
Image Scaled(const Image &frame, int w, int h)
{
    if (w == frame.width && h == frame.height)
        return frame;
    std::vector<uint32_t> src((size_t)frame.width * frame.height), dst((size_t)w * h, 0);
    for (size_t i = 0; i < src.size(); i++) {
        const uint8_t *p = &frame.rgba[i * 4];
        src[i] = 0xFF000000u | (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
    }
    ScreenRect r = LetterboxRect(w, h);
    PictureScaler s;
    ScalerSetUp(&s, frame.width, frame.height, r.w, r.h);
    ScalePicture(&s, src.data(), frame.width, false, &dst[(size_t)(h - r.y - r.h) * w + r.x], w,
                 {0, 0, r.w, r.h});
    Image out;
    out.width = w;
    out.height = h;
    for (uint32_t p : dst) {
        const uint8_t c[4] = {(uint8_t)(p >> 16), (uint8_t)(p >> 8), (uint8_t)p, 255};
        out.rgba.insert(out.rgba.end(), c, c + 4);
    }
    return out;
}

// The frames drawn whole offscreen first, then in turn into a window of w x h, each read
// back from the X server against the whole one as that window should show it.
void ShowFrames(int w, int h, int tolerance)
{
    SdlQuietMessageBoxes(true);
    ASSERT_TRUE(SdlWindowBackend()->Create(false, "Quillmoor GL window test"));
    if (w != 640 || h != 480) {
        // All of it on the screen, or the X server will not read it back.
        SDL_SetWindowPosition(SdlWindow(), 0, 0);
        SDL_SetWindowSize(SdlWindow(), w, h);
        SdlWindowBackend()->PumpEvents();
    }
    std::string error;
    Device *gl = CreateGLDevice(&error);
    ASSERT_TRUE(gl) << error;
    gl->SetPacing(false);
    Image pic;
    pic.width = pic.height = 64;
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            const uint8_t c[4] = {(uint8_t)(x * 4), (uint8_t)(y * 4), (uint8_t)(x ^ y), 255};
            pic.rgba.insert(pic.rgba.end(), c, c + 4);
        }
    Texture *tex = gl->CreateTexture(pic, 64, 64, FILTER_NONE, 0);
    ASSERT_TRUE(tex);
    std::vector<Image> whole(sizeof frames / sizeof frames[0]);
    gl->KeepFrames(true);
    for (size_t i = 0; i < whole.size(); i++) {
        Draw(gl, tex, frames[i]);
        gl->Present();
        ASSERT_TRUE(gl->ReadBackBuffer(&whole[i]));
    }
    gl->KeepFrames(false);
    Image shown;
    for (size_t i = 0; i < whole.size(); i++) {
        SCOPED_TRACE(frames[i].what);
        Draw(gl, tex, frames[i]);
        gl->Present();
        if (!ReadWindowPixels(&shown)) {
            ADD_FAILURE() << "not an X11 window";
            break;
        }
        Image want = Scaled(whole[i], w, h);
        ASSERT_EQ(shown.width, want.width);
        ASSERT_EQ(shown.rgba.size(), want.rgba.size());
        int worst = 0;
        for (size_t k = 0; k < shown.rgba.size(); k++)
            worst = std::max(worst, std::abs(shown.rgba[k] - want.rgba[k]));
        EXPECT_LE(worst, tolerance);
    }
    gl->ReleaseTexture(tex);
    delete gl;
    SdlWindowBackend()->Destroy();
}

} // namespace

// Frames of sprites alone are shown by what changed since the last one; the window
// must still show each frame whole, as one drawn from scratch does. The window's and the
// offscreen buffer's formats round apart by one.
TEST(GLWindow, SpriteFramesShowWholeInTheWindowWhateverChanged)
{
    if (!HaveXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    OwnX x;
    ASSERT_TRUE(OwnDisplay(&x, 1024, 768)) << "Xvfb did not start";
    ShowFrames(640, 480, 1);
}

// A larger window shows each frame scaled by how much of each picture pixel a screen
// pixel covers, whether the CPU scales it (a software driver's way) or the driver does
// (QM_DRIVER_SCALES), and whatever changed since the frame before.
TEST(GLWindow, AScaledWindowShowsEachFrameTheSameWhicheverScalesIt)
{
    if (!HaveXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    OwnX x;
    ASSERT_TRUE(OwnDisplay(&x, 1280, 1024)) << "Xvfb did not start";
    const char *was = std::getenv("QM_DRIVER_SCALES");
    std::string kept = was ? was : "";
    for (const char *driverScales : {"0", "1"}) {
        SCOPED_TRACE(std::string("QM_DRIVER_SCALES=") + driverScales);
        setenv("QM_DRIVER_SCALES", driverScales, 1);
        ShowFrames(1000, 800, driverScales[0] == '1' ? 3 : 1);
    }
    if (was)
        setenv("QM_DRIVER_SCALES", kept.c_str(), 1);
    else
        unsetenv("QM_DRIVER_SCALES");
}

// Full screen at 1920 x 1080: the 4:3 picture 1440 x 1080 in the middle, black bars of 240
// columns either side, the picture reaching both bars, and its corners' squares in the
// screen's picture corners with sharp edges (8 picture pixels are 18 screen pixels), the
// CPU scaling it and the driver.
TEST(GLWindow, FullScreenAt1920x1080ShowsThePictureLetterboxed)
{
    if (!HaveXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    OwnX x;
    ASSERT_TRUE(OwnDisplay(&x, 1920, 1080)) << "Xvfb did not start";
    const char *was = std::getenv("QM_DRIVER_SCALES");
    std::string kept = was ? was : "";
    const uint32_t kClear = 0xFF2040A0;
    for (const char *driverScales : {"0", "1"}) {
        SCOPED_TRACE(std::string("QM_DRIVER_SCALES=") + driverScales);
        setenv("QM_DRIVER_SCALES", driverScales, 1);
        SdlQuietMessageBoxes(true);
        ASSERT_TRUE(SdlWindowBackend()->Create(true, "Quillmoor GL full-screen test"));
        std::string error;
        Device *gl = CreateGLDevice(&error);
        ASSERT_TRUE(gl) << error;
        gl->SetPacing(false);
        Image white;
        white.width = white.height = 8;
        white.rgba.assign(8 * 8 * 4, 255);
        Texture *tex = gl->CreateTexture(white, 8, 8, FILTER_NONE, 0);
        ASSERT_TRUE(tex);
        // Frames until the window covers the screen (it is laid over it by hand here).
        Image shown;
        for (int frame = 0; frame < 300; frame++) {
            gl->BeginScene();
            gl->Clear(kClear, 1);
            for (float at : {0.0f, 632.0f}) {
                gl->SpriteSetTransform(MatrixTranslation(at, at * 472 / 632, 0));
                gl->SpriteBegin();
                gl->SpriteDraw(tex, {0, 0, 8, 8}, 0xFFFFFFFF);
                gl->SpriteEnd();
            }
            gl->EndScene();
            gl->Present();
            SdlWindowBackend()->PumpEvents();
            ASSERT_TRUE(ReadWindowPixels(&shown)) << "not an X11 window";
            if (shown.width == 1920 && shown.height == 1080)
                break;
        }
        ASSERT_EQ(shown.width, 1920);
        ASSERT_EQ(shown.height, 1080);
        auto at = [&](int px, int py) {
            const uint8_t *p = &shown.rgba[((size_t)py * shown.width + px) * 4];
            return 0xFF000000u | (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
        };
        auto near = [](uint32_t a, uint32_t b) {
            for (int shift : {0, 8, 16})
                if (std::abs((int)(a >> shift & 0xFF) - (int)(b >> shift & 0xFF)) > 3)
                    return false;
            return true;
        };
        int barPixels = 0;
        for (int py = 0; py < 1080; py++)
            for (int px : {0, 120, 239, 1680, 1800, 1919})
                barPixels += !near(at(px, py), 0xFF000000u);
        EXPECT_EQ(barPixels, 0) << "the bars either side are not black";
        for (int py : {100, 540, 1000}) {
            EXPECT_TRUE(near(at(240, py), kClear)) << "the picture's left edge, row " << py;
            EXPECT_TRUE(near(at(1679, py), kClear)) << "the picture's right edge, row " << py;
            EXPECT_TRUE(near(at(960, py), kClear)) << "the picture's middle, row " << py;
        }
        struct Corner {
            int x, y; // a screen pixel of the square
        } squares[] = {{240, 0}, {257, 17}, {1662, 1062}, {1679, 1079}};
        for (const Corner &c : squares)
            EXPECT_TRUE(near(at(c.x, c.y), 0xFFFFFFFFu)) << "square at " << c.x << ", " << c.y;
        // Across the top-left square's right edge and down its bottom one: white, then the
        // clear colour, at most one screen pixel between them.
        int between = 0;
        for (int i = 250; i < 270; i++) {
            between += !near(at(i, 9), 0xFFFFFFFFu) && !near(at(i, 9), kClear);
            between += !near(at(249, i), 0xFFFFFFFFu) && !near(at(249, i), kClear);
        }
        EXPECT_LE(between, 2) << "the square's edges are blurred";
        EXPECT_TRUE(near(at(258, 9), kClear) && near(at(249, 18), kClear))
            << "the square is wider than 18 screen pixels";
        gl->ReleaseTexture(tex);
        delete gl;
        SdlWindowBackend()->Destroy();
    }
    if (was)
        setenv("QM_DRIVER_SCALES", kept.c_str(), 1);
    else
        unsetenv("QM_DRIVER_SCALES");
}
