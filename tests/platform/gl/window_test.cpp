// window_test.cpp -- what the GL device's window shows, read from an X server of the test's
// own (on a shared one, another test's window over it would show instead)
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/gl/gl_device.h"
#include "platform/sdl/sdl_window.h"
#include "platform/shared/texture.h"
#include "platform/window.h"
#include "tests/own_x.h"
#include "tests/platform/gl/window_pixels.h"

// Frames of sprites alone are shown by what changed since the last one; the window
// must still show each frame whole, as one drawn from scratch does.
TEST(GLWindow, SpriteFramesShowWholeInTheWindowWhateverChanged)
{
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    OwnX x;
    ASSERT_TRUE(StartOwnX(&x, 1024, 768, "/dev/null")) << "Xvfb did not start";
    setenv("DISPLAY", x.display.c_str(), 1);
    SdlQuietMessageBoxes(true);
    ASSERT_TRUE(SdlWindowBackend()->Create(false, "Quillmoor GL window test"));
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
    struct Frame {
        uint32_t clear, blink; // the clear colour; the blinking sprite's colour
        float x;               // where the moving sprite is
        const char *what;
    } frames[] = {
        {0xFF102030, 0x80FFFFFF, 200, "first"},
        {0xFF102030, 0x40FFFFFF, 200, "the blink fades"},
        {0xFF102030, 0x00FFFFFF, 210, "the blink is gone, the sprite moves"},
        {0xFF102030, 0x00FFFFFF, 210, "nothing changes"},
        {0xFF102030, 0xFFFF8040, 210.5f, "the blink comes back coloured, half a pixel on"},
        {0xFF304050, 0xFFFF8040, 210.5f, "another clear colour"},
    };
    auto draw = [&](const Frame &f) {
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
    };
    // Each frame drawn whole, offscreen, first; then the frames in turn into the window.
    std::vector<Image> whole(sizeof frames / sizeof frames[0]);
    gl->KeepFrames(true);
    for (size_t i = 0; i < whole.size(); i++) {
        draw(frames[i]);
        gl->Present();
        ASSERT_TRUE(gl->ReadBackBuffer(&whole[i]));
    }
    gl->KeepFrames(false);
    Image shown;
    for (size_t i = 0; i < whole.size(); i++) {
        SCOPED_TRACE(frames[i].what);
        draw(frames[i]);
        gl->Present();
        if (!ReadWindowPixels(&shown)) {
            ADD_FAILURE() << "not an X11 window";
            break;
        }
        ASSERT_EQ(shown.rgba.size(), whole[i].rgba.size());
        int worst = 0;
        for (size_t k = 0; k < shown.rgba.size(); k++)
            worst = std::max(worst, std::abs(shown.rgba[k] - whole[i].rgba[k]));
        EXPECT_LE(worst, 1); // the window's and the offscreen buffer's formats round apart
    }
    gl->ReleaseTexture(tex);
    delete gl;
    SdlWindowBackend()->Destroy();
}
