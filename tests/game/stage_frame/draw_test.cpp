// draw_test.cpp -- the stage drawing read back from the headless device's draw log
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include "assets/texture.h"
#include "fixture.h"
#include "render/draw_stage.h"
#include "render/particles.h"
#include "shell/loop.h"
#include "shell/startup.h"
#include "stage/animate.h"
#include "stage/breath.h"
#include "stage/candles.h"
#include "stage/door.h"
#include "stage/ground.h"
#include "stage/locomotion.h"
#include "stage/pendulum.h"
#include "stage/setup.h"
#include "stage/stage_frame.h"
#include "stage/wall.h"
#include "title/title.h"

namespace {

// The tests put the dragon, door, workshop and fade globals into a known state, draw one stage
// frame on the recording device and compare its list of draws with what the frame should show. The
// Drawing fixture supplies the starting state, and its Frame() runs the drawing steps in order.
// DrawNames() then gives one name per draw, so an index into the names is also an index into the
// device's draws and its light notes. The globals outlive each test and drawing changes some of
// them, so tests put back whatever the next frame reads.
void ExpectMat(const Mat4 &got, const Mat4 &want, const char *what = "")
{
    // Walks the sixteen floats from _11 onwards, so it relies on Mat4 keeping them contiguous and
    // in order. The comparison is exact, so an expected matrix must be multiplied in the same
    // order as the drawing does it, or rounding alone can fail the test.
    for (int i = 0; i < 16; i++)
        EXPECT_EQ((&got._11)[i], (&want._11)[i]) << what << " element " << i;
}

class Drawing : public ::testing::Test {
  protected:
    // SetUpStageWorld does its work only once per process, so everything below it puts back
    // globals that an earlier test may have left changed.
    void SetUp() override
    {
        SetUpStageWorld();
        // Every slot holds a mesh of its own, as after a visit to the workshop.
        const struct {
            MeshAsset *asset;
            const char *file;
        } slots[] = {{&meshMap0, "map4-00"},     {&meshMap1, "map4-01"},
                     {&meshMap2, "map4-02"},     {&meshFallBlock, "fallblock"},
                     {&meshWoodBox, "woodbox"},  {&meshWoodBoxBurn, "woodbox_burn"},
                     {&meshMetalBox, "metalbox"}};
        // AssetName tells meshes apart by their GPU buffers, so each slot needs one of its own for
        // the names to be unambiguous.
        for (auto &s : slots) {
            LoadMesh(*s.asset, (std::string("XFile/") + s.file + ".x").c_str());
            CloneForProbe(*s.asset);
        }
        // A live particle would add a quad to the draw list and shift the tests that count draws
        // back from the end.
        for (int i = 0; i < 16; i++)
            fire.alive[i] = candles[0].flameAlive[i] = candles[1].flameAlive[i] = 0;
        candles[0].lit = candles[1].lit = 0;
        workshop.ropeBurnt = 0;
        for (int k = 0; k < 3; k++) {
            workshop.woodBoxGone[k] = 0;
            workshop.woodBoxRemain[k] = 100;
        }
        // At z 0 the dragon is short of the door at 41.1, so DoorTest leaves a clear screen clear
        // and the stage number alone, unless a test moves one of them.
        dragon.pos = {0, 0, 0};
        door.pos = {0, 0, 41.1f};
        scenes.fadeAlpha = 0;
        stage.number = 1;
        // A frame with lit candles leaves their lights on, and the map is drawn before they are
        // switched, so a leftover light would show up at the next frame's first draw.
        testDevice->LightEnable(1, false);
        testDevice->LightEnable(3, false);
        ResetParts();
    }

    // Drawing multiplies each part matrix by the body matrix in place. A second frame without this
    // reset would apply the body twice, so tests that look at the dragon over several frames call
    // it before each one.
    void ResetParts()
    {
        dragon.bodyWorld = MatrixRotationY(0.5f) * MatrixTranslation(1, 2, 3);
        Mat4 *parts[] = {&dragon.tailMatrix,  &dragon.lFootMatrix, &dragon.rFootMatrix,
                         &dragon.lHandMatrix, &dragon.rHandMatrix, &dragon.rWingMatrix,
                         &dragon.lWingMatrix, &dragon.headMatrix,  &dragon.jawMatrix};
        // Each part gets its own shift, from 0.1 for the tail to 0.9 for the jaw, so two parts
        // that were swapped would not compare equal.
        for (int i = 0; i < 9; i++)
            *parts[i] = MatrixTranslation(0.1f * (i + 1), 0, 0);
    }

    // The drawing part of a stage frame, as StageFrame runs it after the camera.
    void Frame()
    {
        testDevice->BeginScene();
        // The swing steps the angle before anything is drawn, so the rope and the block of this
        // frame already hang at the new angle.
        if (stage.number == 3)
            SwingPendulum();
        DrawStage();
        // The fade steps after the drawing, so the sprite in the log carries the alpha from before
        // the step: 135 is drawn while 130 is left for the next frame.
        DoorTest();
    }
};

// The order matters where whole draw lists are compared. Elsewhere the list only serves to tell
// whether a name is one of the dragon's parts.
const std::vector<std::string> kDragon = {"body",  "tail",  "lfoot", "rfoot", "lhand",
                                          "rhand", "rwing", "lwing", "head",  "jaw"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (auto &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::vector<std::string> Times(const char *name, int n)
{
    return std::vector<std::string>(n, name);
}

} // namespace

TEST_F(Drawing, EachStageDrawsItsObjectsInTheFixedOrder)
{
    // The five quads are four shade planes behind the door and the dragon's shadow. The sprite is
    // the fade, which is drawn even at alpha 0.
    const auto tail = Join({kDragon, {"candle", "candle", "door"}, Times("quad", 5), {"sprite"}});
    std::vector<std::string> woodBoxes;
    // Each box is drawn twice in a row, wood first and char second, so three boxes make six draws.
    for (int k = 0; k < 3; k++)
        woodBoxes.insert(woodBoxes.end(), {"woodbox", "burnt"});
    // All the mesh slots are filled in every row, so a shorter list for stage 1 shows that the
    // stage number picks the objects, not what happens to be loaded. Burning the rope removes its
    // twelve draws and leaves the rest in order.
    const struct {
        int stage, burnt;
        std::vector<std::string> want;
    } rows[] = {
        {1, 0, Join({{"map0"}, tail})},
        {2, 0, Join({{"map0", "map1", "map2"}, tail})},
        {3, 0,
         Join({{"map0", "map1", "map2"},
               Times("rope", 12),
               Times("metalbox", 6),
               woodBoxes,
               {"fallblock"},
               tail})},
        {3, 1,
         Join({{"map0", "map1", "map2"}, Times("metalbox", 6), woodBoxes, {"fallblock"}, tail})},
    };
    for (auto &r : rows) {
        SCOPED_TRACE(testing::Message() << "stage " << r.stage << " burnt " << r.burnt);
        stage.number = r.stage;
        workshop.ropeBurnt = r.burnt;
        ResetParts();
        Frame();
        EXPECT_EQ(DrawNames(), r.want);
        ExpectMat(stage.mapWorld[0], MatrixScaling(8, 8, 8), "mapWorld0");
        ExpectMat(testDevice->draws[0].world, MatrixScaling(8, 8, 8), "map0 world");
    }
}

TEST_F(Drawing, PartMatricesTurnIntoWorldMatricesInPlace)
{
    // The local matrices must be copied before the frame, because afterwards the globals hold
    // world matrices and the originals are gone.
    Mat4 body = dragon.bodyWorld;
    Mat4 tailLocal = dragon.tailMatrix, jawLocal = dragon.jawMatrix;
    Frame();
    ExpectMat(dragon.tailMatrix, tailLocal * body, "tail");
    ExpectMat(dragon.jawMatrix, jawLocal * body, "jaw");
    auto names = DrawNames();
    for (size_t i = 0; i < names.size(); i++) {
        if (names[i] == "body")
            ExpectMat(testDevice->draws[i].world, body, "body draw");
        if (names[i] == "tail")
            ExpectMat(testDevice->draws[i].world, tailLocal * body, "tail draw");
    }
}

TEST_F(Drawing, CandleLightsAreOffOnlyWhileTheDragonIsDrawn)
{
    const struct {
        int lit1, lit2;
    } rows[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // Light 1 follows the first candle and light 3 the second. Both start each row off, so the
    // map, drawn before they are switched on, must be dark even when the candles burn.
    for (auto r : rows) {
        SCOPED_TRACE(testing::Message() << r.lit1 << r.lit2);
        testDevice->LightEnable(1, false);
        testDevice->LightEnable(3, false);
        candles[0].lit = r.lit1;
        candles[1].lit = r.lit2;
        ResetParts();
        Frame();
        auto names = DrawNames();
        for (size_t i = 0; i < names.size(); i++) {
            // Hides the global of the same name inside this loop; here it only says whether the
            // draw is one of the dragon's parts.
            bool dragon = std::find(kDragon.begin(), kDragon.end(), names[i]) != kDragon.end();
            bool map = names[i] == "map0"; // drawn before the first frame's switch-on
            auto on = testDevice->lightsAtDraw[i];
            EXPECT_EQ(on[1], !dragon && !map && r.lit1) << names[i];
            EXPECT_EQ(on[3], !dragon && !map && r.lit2) << names[i];
        }
        // After the frame the lights must match the candles again, which shows that switching them
        // off for the dragon was undone.
        EXPECT_EQ(testDevice->lightEnabled[1], r.lit1 != 0);
        EXPECT_EQ(testDevice->lightEnabled[3], r.lit2 != 0);
    }
}

TEST_F(Drawing, QuadsAndFadeUseTheirStatesAndStatesComeBack)
{
    door.pos = {3.05f, 9.5f, 41.1f}; // mid-way through the opening
    dragon.shadowWorld = MatrixTranslation(1, 0.05f, 2);
    scenes.fadeAlpha = 135;
    Texture *doorTexture = meshDoor.textures[0];
    meshDoor.textures[0] = texFire; // the door leaves a texture bound
    Frame();
    // Put back before any check can end the test early, since the door mesh is shared by the whole
    // process.
    meshDoor.textures[0] = doorTexture;
    auto &draws = testDevice->draws;
    size_t first = draws.size() - 6; // four shade planes, the shadow, the fade
    // The alphas are 100, 130, 160 and 190, so each plane farther behind the door is darker by 30.
    const uint32_t shade[4] = {0x64000000, 0x82000000, 0xA0000000, 0xBE000000};
    for (int k = 0; k < 4; k++) {
        const DrawRecord &d = draws[first + k];
        ASSERT_EQ(d.kind, DRAW_QUAD);
        // The sum is formed in double and narrowed once, because the vertices are compared
        // exactly. With the door at 41.1 the planes stand at about 44.1, 44.7, 45.3 and 45.9.
        float z = (float)(0.6 * k + door.pos.z + 3);
        const float xy[4][2] = {{-10, 15}, {-10, -11}, {10, -11}, {10, 15}};
        for (int v = 0; v < 4; v++) {
            EXPECT_EQ(d.quad[v].x, door.pos.x + xy[v][0]);
            EXPECT_EQ(d.quad[v].y, door.pos.y + xy[v][1]);
            EXPECT_EQ(d.quad[v].z, z);
            EXPECT_EQ(d.quad[v].color, shade[k]);
        }
        EXPECT_EQ(d.texture, nullptr);
        EXPECT_EQ(d.lighting, 0u);
        EXPECT_EQ(d.zwrite, 0u);
        EXPECT_EQ(d.destblend, (uint32_t)BLEND_INVSRCALPHA);
        // The planes carry world coordinates in their vertices, moved by door.pos, so their world
        // matrix has to be the identity. The shadow below works the other way, with fixed corners
        // and a matrix that places it.
        ExpectMat(d.world, MatrixIdentity(), "shade world");
    }
    EXPECT_NEAR(draws[first + 3].quad[0].z, 41.1f + 4.8f, 1e-5);

    const DrawRecord &shadow = draws[first + 4];
    EXPECT_EQ(shadow.texture, texShade);
    ExpectMat(shadow.world, dragon.shadowWorld, "shadow world");
    EXPECT_EQ(shadow.lighting, 0u);
    EXPECT_EQ(shadow.zwrite, 0u);
    EXPECT_EQ(shadow.destblend, (uint32_t)BLEND_INVSRCALPHA);
    // Each row holds x, z, u and v; y is 0 throughout, so the quad lies flat and three units wide
    // around its origin.
    const float corners[4][4] = {
        {-1.5f, 1.5f, 0, 0}, {-1.5f, -1.5f, 0, 1}, {1.5f, -1.5f, 1, 1}, {1.5f, 1.5f, 1, 0}};
    for (int v = 0; v < 4; v++) {
        EXPECT_EQ(shadow.quad[v].x, corners[v][0]);
        EXPECT_EQ(shadow.quad[v].y, 0.0f);
        EXPECT_EQ(shadow.quad[v].z, corners[v][1]);
        EXPECT_EQ(shadow.quad[v].u, corners[v][2]);
        EXPECT_EQ(shadow.quad[v].v, corners[v][3]);
        EXPECT_EQ(shadow.quad[v].color, 0x96FFFFFFu);
    }

    const DrawRecord &fade = draws[first + 5];
    ASSERT_EQ(fade.kind, DRAW_SPRITE);
    EXPECT_EQ(fade.texture, texFade);
    EXPECT_EQ(fade.color, 135u << 24); // the value before this frame's step
    // The source is a single texel, from 1 to 2 on both axes, so scaling by 640 and 480 stretches
    // it over a 640 by 480 screen.
    EXPECT_EQ(fade.src.left, 1);
    EXPECT_EQ(fade.src.top, 1);
    EXPECT_EQ(fade.src.right, 2);
    EXPECT_EQ(fade.src.bottom, 2);
    ExpectMat(fade.world, MatrixScaling(640, 480, 1), "fade transform");

    // Later draws rely on these states without setting them, so the quads and the sprite must
    // leave lighting, depth writes and blending as start-up set them and no texture bound.
    EXPECT_EQ(testDevice->renderStates[RS_LIGHTING], 1u);
    EXPECT_EQ(testDevice->renderStates[RS_ZWRITEENABLE], 1u);
    EXPECT_EQ(testDevice->renderStates[RS_DESTBLEND], (uint32_t)BLEND_INVSRCALPHA);
    EXPECT_EQ(testDevice->texture, nullptr);
    EXPECT_EQ(scenes.fadeAlpha, 130);
}

TEST_F(Drawing, ParticlesAreDrawnAdditivelyBetweenShadePlanesAndShadow)
{
    fire.alive[0] = 1;
    fire.frame[0] = 0;
    // Flames of an unlit candle are not drawn, so the candle must burn for its one live flame to
    // appear.
    candles[0].lit = 1;
    candles[0].flameAlive[2] = 1;
    Frame();
    auto &draws = testDevice->draws;
    size_t first = draws.size() - 4; // two particles, the shadow, the fade
    EXPECT_EQ(draws[first].texture, texFire);
    EXPECT_EQ(draws[first + 1].texture, texFire2);
    for (size_t i = first; i < first + 2; i++) {
        EXPECT_EQ(draws[i].destblend, (uint32_t)BLEND_ONE);
        EXPECT_EQ(draws[i].lighting, 0u);
        EXPECT_EQ(draws[i].zwrite, 0u);
    }
    // With the last shade plane right before the two particles and two draws after them, the
    // particles must lie between the planes and the shadow.
    EXPECT_EQ(draws[first - 1].quad[0].color, 0xBE000000u); // the last shade plane
}

TEST_F(Drawing, WoodBoxesFadeFromWoodToCharAndVanishWhenGone)
{
    stage.number = 3;
    workshop.woodBoxRemain[0] = 100;
    workshop.woodBoxRemain[1] = 1;
    workshop.woodBoxRemain[2] = 40;
    // Gone wins over what remains: this box still has 40 left but must not be drawn at all.
    workshop.woodBoxGone[2] = 1;
    Frame();
    std::vector<std::pair<std::string, float>> boxes;
    auto names = DrawNames();
    for (size_t i = 0; i < names.size(); i++)
        if (names[i] == "woodbox" || names[i] == "burnt")
            boxes.push_back({names[i], testDevice->draws[i].material.Diffuse.a});
    // The wood's alpha is the remainder over 100 and the char takes the rest, so 100 gives 1 and
    // 0, and 1 gives 0.01 and 0.99.
    std::vector<std::pair<std::string, float>> want = {
        {"woodbox", 1.0f}, {"burnt", 0.0f}, {"woodbox", 0.01f}, {"burnt", 0.99f}};
    EXPECT_EQ(boxes, want);
    size_t box1 = std::find(names.begin(), names.end(), "woodbox") - names.begin();
    ExpectMat(testDevice->draws[box1].world, workshop.woodBoxWorld[0], "box 0 world");
}

TEST_F(Drawing, HangingBlockSwingsWithPendulumAndBurntRopeDropsIt)
{
    stage.number = 3;
    workshop.pendulumAngle = 7;
    workshop.pendulumSpeed = 0;
    workshop.pendulumDir = 0;
    Frame();
    // At rest at +7: the pull toward the vertical starts the swing.
    EXPECT_EQ(workshop.pendulumSpeed, -0.002f);
    // The speed changes first and is then added to the angle, so the very first frame already
    // moves by 0.002.
    EXPECT_EQ(workshop.pendulumAngle, 7 - 0.002f);
    EXPECT_EQ(workshop.pendulumDir, 0);
    Mat4 swing = MatrixRotationX(workshop.pendulumAngle * kDegToRad);
    Mat4 pivot = MatrixTranslation(-34, 32, 2);
    ExpectMat(workshop.pendulumMatrix, swing, "pendulumMatrix");
    // The offset comes first in the product, then the turn, then the pivot, so every piece swings
    // around the pivot at (-34, 32, 2) and not around itself. The last two rope pieces hang 5 and
    // 10 below it and the block 15.
    ExpectMat(workshop.ropeWorld[10], MatrixTranslation(0, -5, 0) * swing * pivot, "rope 10");
    ExpectMat(workshop.ropeWorld[11], MatrixTranslation(0, -10, 0) * swing * pivot, "rope 11");
    ExpectMat(workshop.fallBlockWorld,
              MatrixScaling(8, 8, 8) * MatrixTranslation(0, -15, 0) * swing * pivot, "block");

    // One full swing: from +7 at rest to about -7.1 and back in 336 frames.
    float lowest = 0;
    int backAt = 0;
    // Starts at 2 because one frame has already run. The swing is complete when the speed falls
    // from positive to zero or below; if that never happens within 400 frames, backAt stays 0 and
    // the check on 336 fails.
    for (int n = 2; n <= 400 && !backAt; n++) {
        float before = workshop.pendulumSpeed;
        Frame();
        lowest = std::min(lowest, workshop.pendulumAngle);
        if (before > 0 && workshop.pendulumSpeed <= 0)
            backAt = n;
    }
    EXPECT_NEAR(lowest, -7.1f, 0.05f);
    EXPECT_NEAR(backAt, 336, 1);

    workshop.ropeBurnt = 1;
    // Once the rope is burnt the block is placed from this position alone, and the pendulum no
    // longer has a say in it.
    workshop.fallBlockPos = {-34, 4.5f, 2};
    float angle = workshop.pendulumAngle;
    Frame();
    EXPECT_EQ(workshop.pendulumAngle, angle); // no swing once the rope is gone
    ExpectMat(workshop.fallBlockWorld,
              MatrixScaling(8, 8, 8) * MatrixTranslation(workshop.fallBlockPos), "fallen");
}

TEST_F(Drawing, DoorTestFadesOutPastTheLineAndSwitchesAtFullBlack)
{
    const float line = 41.1f;
    const struct {
        const char *what;
        // The fade moves by 5 a frame and reaches 255 from 250 in the same frame that switches the
        // stage. A start at 255 must switch too, without going beyond it.
        int stage;
        float z;
        // On the way to another stage the screen stays black at 255, but going to the title clears
        // it to 0 and leaves the stage number at 3.
        int fade, fadeAfter, stageAfter;
        bool title;
    } rows[] = {
        {"on the line is not past", 1, line, 100, 95, 1, false},
        {"past the line fades out", 1, std::nextafter(line, 50.0f), 100, 105, 1, false},
        {"walking back reverses", 2, 30, 200, 195, 2, false},
        {"clear stays clear", 2, 30, 0, 0, 2, false},
        {"last step switches", 1, 45, 250, 255, 2, false},
        {"already black switches", 2, 45, 255, 255, 3, false},
        {"workshop done", 3, 45, 255, 0, 3, true},
    };
    for (auto &r : rows) {
        SCOPED_TRACE(r.what);
        stage.number = r.stage;
        dragon.pos = {0, 0, r.z};
        door.pos = {0, 0, line};
        scenes.fadeAlpha = r.fade;
        // The title row replaces the current scene, so it is set again for each row.
        scenes.current = StageFrame;
        Frame();
        EXPECT_EQ(scenes.fadeAlpha, r.fadeAfter);
        EXPECT_EQ(stage.number, r.stageAfter);
        EXPECT_EQ(scenes.current, r.title ? (SceneFunc)TitleFrame : (SceneFunc)StageFrame);
        if (r.stageAfter != r.stage) {
            EXPECT_EQ(dragon.pos.z, -30.0f); // the next stage is set up
        }
        if (r.title) {
            EXPECT_EQ(scenes.escapeLatch, 1);
        }
    }
}

namespace {

// A camera pushed closer than the dragon is tall sees through it: its ten parts drawn
// translucent, without depth writes, and the states back for what follows.
TEST_F(Drawing, TheDragonFadesOnlyWithTheCameraCloserThanItIsTall)
{
    struct Case {
        Vec3 eye;
        // Measured from the dragon's position at the origin, the last three eyes are about 5.6,
        // 4.1 and 2.1 away. They must go on getting nearer, because the loop expects the alpha
        // never to rise from one case to the next.
        bool fades;
    } cases[] = {
        {{0, 5.65f, -13}, false}, // the camera at its arm's length
        {{0, 4, -4.2f}, false},   // close, but farther than the dragon is tall
        {{0, 6, -3.5f}, false},   // over its head, as far
        {{0, 4.9f, -2.8f}, true}, // a wall right behind lifted it over the dragon's head
        {{0, 3.5f, -2.2f}, true}, // and lower
        {{0, 2, 0.5f}, true},     // inside the dragon
    };
    float last = 1.0f;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.eye.z);
        camera.eye = c.eye;
        ResetParts();
        Frame();
        auto names = DrawNames();
        int parts = 0;
        for (size_t i = 0; i < names.size(); i++) {
            const DrawRecord &d = testDevice->draws[i];
            bool dragonPart = std::find(kDragon.begin(), kDragon.end(), names[i]) != kDragon.end();
            if (!dragonPart) {
                // Only meshes are checked here, since the shade planes and the shadow are quads
                // that leave depth writes off in every frame.
                if (d.kind == DRAW_MESH) {
                    EXPECT_EQ(d.zwrite, 1u) << names[i] << " drawn without depth";
                }
                continue;
            }
            parts++;
            EXPECT_EQ(d.zwrite, c.fades ? 0u : 1u) << names[i];
            if (c.fades) {
                EXPECT_LT(d.material.Diffuse.a, 1.0f) << names[i];
            } else {
                EXPECT_EQ(d.material.Diffuse.a, 1.0f) << names[i];
            }
        }
        // Without this count the loop would also pass if no part of the dragon had been drawn.
        EXPECT_GE(parts, 10);
        float alpha = DragonAlpha();
        // Equal values are allowed, as the opaque cases at the start all stay at 1.
        EXPECT_LE(alpha, last) << "nearer, yet more opaque";
        EXPECT_GT(alpha, 0.0f) << "the dragon vanished";
        last = alpha;
    }
}

} // namespace
