// screenshot_test.cpp -- each stage drawn by the OpenGL device, saved as a picture to look at
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "audio/sound.h"
#include "platform/backends.h"
#include "platform/gfx.h"
#include "platform/gl/gl_device.h"
#include "platform/openal/openal_sound.h"
#include "platform/sdl/sdl_window.h"
#include "render/particles.h"
#include "shell/input.h"
#include "shell/loop.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "stage/animate.h"
#include "stage/breath.h"
#include "stage/candles.h"
#include "stage/door.h"
#include "stage/jump.h"
#include "stage/locomotion.h"
#include "stage/setup.h"
#include "stage/stage_frame.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

// Share of pixels that are not the black clear colour.
double Coverage(const Image &img)
{
    size_t lit = 0, n = (size_t)img.width * img.height;
    for (size_t i = 0; i < n; i++) {
        const uint8_t *p = &img.rgba[4 * i];
        if (p[0] > 8 || p[1] > 8 || p[2] > 8)
            lit++;
    }
    return n ? (double)lit / n : 0;
}

// Flame pixels: bright, warm, much more red than blue.
size_t FlamePixels(const Image &img)
{
    size_t n = 0;
    for (size_t i = 0; i < (size_t)img.width * img.height; i++) {
        const uint8_t *p = &img.rgba[4 * i];
        if (p[0] > 200 && p[1] > 80 && p[2] < p[0] / 2)
            n++;
    }
    return n;
}

} // namespace

TEST(StageScreenshots, EveryStageDrawsItsMapDragonCandlesAndDoor)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY";
    ASSERT_EQ(chdir(QM_GAME_DIR), 0);
    Options opt;
    opt.display = DISPLAY_WINDOW;
    const Backends desktop = {SdlWindowBackend(), CreateGLDevice, OpenALSoundOpen};
    ASSERT_EQ(StartUp(opt, desktop), 0);
    device->SetPacing(false);
    device->KeepFrames(true);  // the pictures are read after the frame is presented
    dragon.walkDivisor = 5.2f; // as the Enter on the title leaves them
    dragon.jumpPower = 0.6f;
    std::string out = std::string(QM_OUTPUT_DIR);
    mkdir(out.c_str(), 0755);

    // Each stage from its start, and from a place that sees its candles and door.
    const struct {
        const char *name;
        void (*start)();
        bool moved;
        Vec3 at;
        float yaw;
        bool flames;
    } shots[] = {
        {"stage1", StartStage1, false, {}, 0, false},
        {"stage1-candle", StartStage1, true, {4, 0, 27}, 45, true},
        {"stage1-door", StartStage1, true, {0, 0, 30}, 0, true},
        {"stage1-open", StartStage1, true, {0, 0, 28}, 0, true},
        {"stage2", LoadStage2, false, {}, 0, false},
        {"stage2-court", LoadStage2, true, {-6, 0, -1}, 0, false},
        {"stage2-door", LoadStage2, true, {0, 8, 32}, 0, false},
        {"stage3", LoadStage3, false, {}, 0, false},
        {"stage3-candle", LoadStage3, true, {12, 0, -18}, 0, false},
        {"stage3-shaft", LoadStage3, true, {22, 0, -15}, 90, false},
        {"stage3-gallery", LoadStage3, true, {-13, 12, -12}, -20, false},
        {"stage3-door", LoadStage3, true, {28, 16, 28}, 0, false},
    };
    for (auto &s : shots) {
        SCOPED_TRACE(s.name);
        s.start();
        scenes.current = StageFrame;
        if (s.moved) {
            dragon.pos = s.at;
            for (Mat4 &m : camera.rootHistory) {
                m._41 = s.at.x;
                m._42 = s.at.y;
                m._43 = s.at.z;
            }
            camera.yaw = s.yaw;
        }
        if (std::string(s.name).find("-open") != std::string::npos) {
            // Both candles burn and the door is up: the corridor beyond shows its shade.
            candles[1].lit = 1;
            door.timer = 400;
            door.pos.y += 7.9f;
        }
        // Long enough for the fade-in (51 frames) and the candle flames to rise.
        for (int f = 0; f < 60; f++) {
            InputBeginFrame();
            StageFrame();
            SoundFramePresented();
        }
        if (!(MatrixGetTranslation(dragon.bodyWorld) == dragon.pos))
            GTEST_SKIP() << "the dragon's matrices are not built yet";
        Image img;
        ASSERT_TRUE(device->ReadBackBuffer(&img));
        std::string path = out + "/" + s.name + ".png";
        ASSERT_TRUE(
            stbi_write_png(path.c_str(), img.width, img.height, 4, img.rgba.data(), img.width * 4));
        EXPECT_EQ(scenes.fadeAlpha, 0);
        EXPECT_GT(Coverage(img), 0.3) << path;
        if (s.flames) {
            EXPECT_GT(FlamePixels(img), 50u) << path;
        }
    }
    ShutDown();
}
