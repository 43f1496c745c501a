// preview_test.cpp -- overviews of the stages and close-ups of the dragon, drawn by the
// OpenGL device from the built files and kept as pictures to judge the look by
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "assets/mesh_asset.h"
#include "platform/backends.h"
#include "platform/gfx.h"
#include "platform/gl/gl_device.h"
#include "platform/openal/openal_sound.h"
#include "platform/sdl/sdl_window.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "stage/candles.h"
#include "stage/door.h"
#include "stage/setup.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

// Draws a list of camera shots with the real window and OpenGL device and saves each as a PNG. The
// test starts the game, runs a stage's own set-up when the shots move on to it, and calls Shoot
// for each entry. Shoot places the scenery and the dragon by hand through DrawAt rather than
// running the game's frame, but takes the candles and the door from the globals, so set-up has to
// come first. The checks cover only start-up, reading the picture back and writing it; how it
// looks is left to the eye.
const float deg = 0.017453292f;

void DrawAt(MeshAsset &a, const Mat4 &world)
{
    device->SetTransform(TS_WORLD, world);
    DrawMesh(a);
}

// The dragon placed at p facing `heading`, in the breath pose `bow` (0 at rest, 30 full:
// the body bows, the head rises against it and the jaw opens).
void DrawDragon(Vec3 p, float heading, float bow)
{
    // Matrices apply from left to right: bow about the dragon's own x axis, then turn, then move.
    // With the turn first, the bow would tip it about the world's x axis instead.
    Mat4 body = MatrixRotationX(bow * deg) * MatrixRotationY(heading * deg) * MatrixTranslation(p);
    DrawAt(meshBody, body);
    // Each local matrix places a part relative to the body, and multiplying by the body matrix
    // afterwards makes it follow the bow and the heading.
    struct Part {
        MeshAsset *mesh;
        Mat4 local;
    } parts[] = {
        {&meshTail, MatrixTranslation(0, 0, -0.95f)},
        {&meshLFoot, MatrixRotationY(-20 * deg) * MatrixTranslation(-0.75f, 0.7f, 0)},
        {&meshRFoot, MatrixRotationY(20 * deg) * MatrixTranslation(0.75f, 0.7f, 0)},
        {&meshLHand, MatrixRotationY(20 * deg) * MatrixTranslation(-0.65f, 1.5f, 0.7f)},
        {&meshRHand, MatrixRotationY(-20 * deg) * MatrixTranslation(0.65f, 1.5f, 0.8f)},
        {&meshRWing, MatrixRotationY(15 * deg) * MatrixTranslation(0.25f, 2.0f, 0.2f)},
        {&meshLWing, MatrixRotationY(-15 * deg) * MatrixTranslation(-0.25f, 2.0f, 0.2f)},
    };
    for (Part &q : parts)
        DrawAt(*q.mesh, q.local * body);
    // The turns about x add up: at a bow of 30 the head turns -45 against the body and ends 15
    // degrees above level. The jaw turns +45 against the head and ends at 30, hanging open. The
    // jaw builds on the head's matrix, so that must be ready first.
    Mat4 head = MatrixRotationX(-1.5f * bow * deg) * MatrixTranslation(0, 2.5f, 0.6f) * body;
    DrawAt(meshHead, head);
    DrawAt(meshJaw, MatrixRotationX(1.5f * bow * deg) * MatrixTranslation(0, 0.15f, 0.7f) * head);
}

// Stage 0 shows the dragon alone on black. For any other number that stage must already be loaded.
// A failed assertion here ends only this shot, and the caller goes on with the next.
void Shoot(const std::string &path, Vec3 eye, Vec3 at, int stage, Vec3 dragon, float heading,
           bool fallen, float bow)
{
    device->BeginScene();
    device->Clear(0xFF000000, 1.0f);
    device->SetTransform(TS_VIEW, MatrixLookAtLH(eye, at, {0, 1, 0}));
    // A vertical view of 60 degrees in radians, for a 4:3 picture.
    device->SetTransform(TS_PROJECTION, MatrixPerspectiveFovLH(1.0471976f, 4.0f / 3, 1, 2000));
    // The meshes are stored in world / 8, so everything but the dragon and the rope is scaled by
    // 8.
    Mat4 s8 = MatrixScaling(8, 8, 8);
    if (stage) {
        DrawAt(meshMap0, s8);
        if (stage >= 2) {
            DrawAt(meshMap1, s8);
            DrawAt(meshMap2, s8);
        }
        DrawAt(meshCandleStand, candles[0].stand);
        DrawAt(meshCandleStand, candles[1].stand);
        DrawAt(meshDoor, s8 * MatrixTranslation(door.pos));
    }
    if (stage == 3) {
        const float stacks[3][2] = {{34, -22}, {38, -22}, {36, -8}};
        for (const auto &st : stacks) {
            // Once fallen, the wooden box is gone and the two metal boxes sink by its height of 4,
            // from 4 and 8 to 0 and 4.
            float base = fallen ? -4 : 0;
            if (!fallen)
                DrawAt(meshWoodBox, s8 * MatrixTranslation(st[0], 0, st[1]));
            DrawAt(meshMetalBox, s8 * MatrixTranslation(st[0], base + 4, st[1]));
            DrawAt(meshMetalBox, s8 * MatrixTranslation(st[0], base + 8, st[1]));
        }
        // The block hangs at height 17 and lies at 0 once fallen.
        DrawAt(meshFallBlock, s8 * MatrixTranslation(-34, fallen ? 0.0f : 17.0f, 2));
        if (!fallen) {
            // Each segment is shifted along y before the tilt, so the ten line up end to end on a
            // slanted line from the anchor at (-26, 0, 25). Segment 8 starts 40 units along, near
            // (-34, 32, 2), right over the block; the two upright pieces below fill the gap down
            // toward it.
            Mat4 r = MatrixRotationYawPitchRoll(0, -0.6195919f, 0.2007129f);
            for (int k = 0; k < 10; k++)
                DrawAt(meshRope,
                       MatrixTranslation(0, 5.0f * k, 0) * r * MatrixTranslation(-26, 0, 25));
            DrawAt(meshRope, MatrixTranslation(-34, 22, 2));
            DrawAt(meshRope, MatrixTranslation(-34, 27, 2));
        }
    }
    // The breath pose is for shots without a stage; in a stage the dragon stands at rest.
    DrawDragon(dragon, heading, stage ? 0 : bow);
    Image img;
    // Read before Present, because the back buffer's contents are not guaranteed afterwards.
    ASSERT_TRUE(device->ReadBackBuffer(&img));
    device->EndScene();
    device->Present();
    // Four bytes per pixel with no padding between rows, hence the stride of width * 4.
    ASSERT_TRUE(
        stbi_write_png(path.c_str(), img.width, img.height, 4, img.rgba.data(), img.width * 4));
}

} // namespace

TEST(ContentPreview, StagesAndDragonDrawnFromTheBuiltFiles)
{
    // Without a display no window can open, so the test is skipped instead of failing.
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY";
    ASSERT_EQ(chdir(QM_GAME_DIR), 0);
    Options opt;
    opt.display = DISPLAY_WINDOW;
    const Backends desktop = {SdlWindowBackend(), CreateGLDevice, OpenALSoundOpen};
    ASSERT_EQ(StartUp(opt, desktop), 0);
    device->SetPacing(false);
    // The working directory has changed by now, so a relative output path would resolve from the
    // game directory.
    std::string out = std::string(QM_OUTPUT_DIR) + "/content";
    mkdir(QM_OUTPUT_DIR, 0755);
    mkdir(out.c_str(), 0755);

    const struct {
        const char *name;
        int stage;
        Vec3 eye, at, dragon;
        float heading;
        bool fallen;
    } shots[] = {
        {"dragon-front", 0, {3, 4, 8}, {0, 2, 0}, {0, 0, 0}, 0, false},
        {"dragon-breath", 0, {7, 3.5f, 4}, {0, 2, 0.5f}, {0, 0, 0}, 0, false},
        {"dragon-side", 0, {8, 3.5f, -1}, {0, 2, 0}, {0, 0, 0}, 0, false},
        {"dragon-back", 0, {-4, 6, -9}, {0, 2, 0}, {0, 0, 0}, 0, false},
        {"stage1-above", 1, {0, 120, -60}, {0, 0, 0}, {0, 0, -30}, 0, false},
        {"stage1-start", 1, {0, 6.5f, -41}, {0, 4, -30}, {0, 0, -30}, 0, false},
        {"stage1-court", 1, {-20, 8, 24}, {0, 3, 36}, {-12, 0, 28}, 0, false},
        {"stage2-above", 2, {0, 120, -60}, {0, 0, 0}, {0, 0, -30}, 0, false},
        {"stage2-court", 2, {-6, 14, -16}, {0, 6, 10}, {-6, 0, 0}, 0, false},
        {"stage2-gap", 2, {-30, 16, 33}, {-4, 8, 33}, {-16, 8, 33}, 90, false},
        {"stage3-above", 3, {0, 130, -70}, {0, 0, 0}, {2, 8, -30}, 0, false},
        {"stage3-start", 3, {2, 14.5f, -41}, {2, 8, -20}, {2, 8, -30}, 0, false},
        {"stage3-west", 3, {-14, 16, 20}, {-34, 4, 0}, {-34, 3, 9}, 180, false},
        {"stage3-west-fallen", 3, {-14, 16, 20}, {-34, 4, 0}, {-34, 5, 2}, 180, true},
        {"stage3-shaft", 3, {24, 14, -30}, {36, 4, -14}, {36, 0, -15}, 0, false},
        {"stage3-bridge-fallen", 3, {36, 14, -38}, {36, 8, -10}, {36, 8, -28}, 0, true},
    };
    // Zero means no stage is loaded yet. The shots are grouped by stage, so each set-up runs once;
    // an entry out of order would run one again.
    int loaded = 0;
    for (auto &s : shots) {
        if (s.stage != loaded) {
            if (s.stage == 1)
                StartStage1();
            else if (s.stage == 2)
                LoadStage2();
            else if (s.stage == 3)
                LoadStage3();
            loaded = s.stage;
        }
        // The name also picks the pose: a shot with "breath" in it gets the full bow of 30, so
        // renaming one can change its picture.
        Shoot(out + "/" + s.name + ".png", s.eye, s.at, s.stage, s.dragon, s.heading, s.fallen,
              strstr(s.name, "breath") ? 30.0f : 0.0f);
    }
    ShutDown();
}
