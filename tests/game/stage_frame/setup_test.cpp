// setup_test.cpp -- what each stage start sets, and the return to the title
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

#include "audio/sound.h"
#include "fixture.h"
#include "render/draw_stage.h"
#include "render/particles.h"
#include "shell/fatal.h"
#include "shell/loop.h"
#include "shell/startup.h"
#include "stage/breath.h"
#include "stage/candles.h"
#include "stage/door.h"
#include "stage/lights.h"
#include "stage/locomotion.h"
#include "stage/pendulum.h"
#include "stage/setup.h"
#include "stage/stage_frame.h"
#include "title/title.h"

namespace {

// Compares exactly, without tolerance, so an expected value must come out of the same float
// arithmetic as the code under test. The label tells apart the many vectors checked in one test.
void ExpectVec(Vec3 got, Vec3 want, const char *what)
{
    EXPECT_EQ(got.x, want.x) << what;
    EXPECT_EQ(got.y, want.y) << what;
    EXPECT_EQ(got.z, want.z) << what;
}

// Reads the sixteen floats as one run starting at _11, so Mat4 must keep them contiguous and in
// order. The element number in a failure counts from _11 as 0, and the comparison is exact.
void ExpectMat(const Mat4 &got, const Mat4 &want, const char *what)
{
    for (int i = 0; i < 16; i++)
        EXPECT_EQ((&got._11)[i], (&want._11)[i]) << what << " element " << i;
}

// Gives the same matrix for the same s, so a test can call it again to get the expected value of
// something left alone. Junk(5) moves by (5, 10, -5) and has _14 = 2.5, which a plain rotation and
// translation would leave at 0.
Mat4 Junk(float s)
{
    Mat4 m = MatrixRotationY(0.3f * s) * MatrixTranslation(s, 2 * s, -s);
    m._14 = 0.5f * s;
    return m;
}

// Everything a stage start may or may not touch, set to values no start gives.
void Scramble()
{
    dragon.pos = {5, 6, 7};
    // The fifteen entries get different matrices, Junk(1) to Junk(15), so an entry copied from its
    // neighbour would not pass as kept.
    for (int i = 0; i < 15; i++)
        camera.rootHistory[i] = Junk(1.0f + i);
    dragon.heading = 77;
    dragon.headingMatrix = Junk(3);
    camera.pitch = 5;
    camera.yaw = 123;
    candles[0].lit = 0;
    candles[1].lit = 1;
    // The alive flags alternate and are opposite on the two candles, so clearing them, setting
    // them all or mixing up the candles breaks the pattern the stage test expects.
    for (int i = 0; i < 16; i++) {
        candles[0].flameFrame[i] = candles[1].flameFrame[i] = 7;
        candles[0].flameAlive[i] = i % 2;
        candles[1].flameAlive[i] = 1 - i % 2;
        candles[0].flameBase[i] = candles[1].flameBase[i] = Junk(4);
        fire.frame[i] = 3;
    }
    // Both candle lights go on here so that finding them off later proves the start turned them
    // off.
    device->LightEnable(1, true);
    device->LightEnable(3, true);
    door.pos = {1, 2, 3};
    door.timer = 99;
    scenes.fadeAlpha = 255;
    scenes.startRequested = 1;
    scenes.escapeLatch = 0;
    // Junk(5) and Junk(6) are repeated in the stage test as the expected matrices of slots a start
    // does not fill; change them in both places.
    stage.mapWorld[1] = Junk(5);
    stage.mapWorld[2] = Junk(6);
    for (int k = 0; k < 6; k++) {
        workshop.metalBoxPos[k] = {9, 9, 9};
        workshop.metalBoxWorld[k] = Junk(7);
    }
    for (int k = 0; k < 3; k++) {
        workshop.woodBoxPos[k] = {9, 9, 9};
        workshop.woodBoxWorld[k] = Junk(8);
        workshop.woodBoxRemain[k] = 17;
        workshop.woodBoxGone[k] = 1;
    }
    for (int k = 0; k < 12; k++)
        workshop.ropeWorld[k] = Junk(9);
    workshop.ropeBurnt = 1;
    workshop.fallBlockPos = {9, 9, 9};
    workshop.fallBlockWorld = Junk(10);
    workshop.fallBlockSpeed = 3;
    workshop.pendulumAngle = -3.25f;
    // The title scene and stage number 0 are the baseline: StartStage1 is expected to change the
    // scene, while the two Load functions must leave it.
    scenes.current = TitleFrame;
    stage.number = 0;
}

// One row of expected results for one start function. The rows are filled by position, so a new
// field must go into all three rows at the same place.
struct StageStart {
    const char *name;
    void (*start)();
    int stageNo;
    const char *map0, *map1, *map2; // files loaded; null: the slot is left as it was
    Vec3 dragon;
    int lit1, lit2;
    // light1 and light3 are named after device light slots 1 and 3, which belong to candles 1 and
    // 2. In the table both sit 2 above their candle: (12, 0, 35) gives (12, 2, 35).
    Vec3 candle1, candle2, light1, light3, door;
    std::vector<std::string> sounds;
};

// Both sounds stop before either is rewound. Stage 3 finishes one sound before the other, so it
// spells out its own list; the log is compared in order.
const std::vector<std::string> kRewindCrackles = {"Stop sndFire1A", "Stop sndFire1B",
                                                  "SetCurrentPosition sndFire1A",
                                                  "SetCurrentPosition sndFire1B"};

std::vector<StageStart> StageStarts()
{
    // Works on a copy, so the music calls added for stage 1 do not leak into the list stage 2
    // uses.
    std::vector<std::string> stage1 = kRewindCrackles;
    for (const char *op : {"Stop sndBgm", "SetCurrentPosition sndBgm", "LoadSound sndBgm",
                           "Play sndBgm", "Stop sndStart", "SetCurrentPosition sndStart"})
        stage1.push_back(op);
    return {
        {"stage1",
         StartStage1,
         1,
         "map1-00",
         nullptr,
         nullptr,
         {0, 0, -30},
         1,
         0,
         {12, 0, 35},
         {-12, 0, 35},
         {12, 2, 35},
         {-12, 2, 35},
         {0, 0, 41.1f},
         stage1},
        {"stage2",
         LoadStage2,
         2,
         "map2-00",
         "map2-01",
         "map2-02",
         {0, 0, -30},
         0,
         0,
         {-6, 0, 6},
         {4, 12, 18},
         {-6, 2, 6},
         {4, 14, 18},
         {0, 8, 41.1f},
         kRewindCrackles},
        {"stage3",
         LoadStage3,
         3,
         "map4-00",
         "map4-01",
         "map4-02",
         {2, 8, -30},
         0,
         0,
         {-16, 12, -4},
         {12, 0, -8},
         {-16, 14, -4},
         {12, 2, -8},
         {28, 16, 41.1f},
         {"Stop sndFire1A", "SetCurrentPosition sndFire1A", "Stop sndFire1B",
          "SetCurrentPosition sndFire1B"}},
    };
}

} // namespace

// The rows run one after another on the same globals, so the maps, the scramble and the sound log
// are renewed for each row before its start is called.
TEST(StageSetUp, EveryStageStartSetsItsTableAndLeavesTheRest)
{
    SetUpStageWorld();
    for (const StageStart &s : StageStarts()) {
        SCOPED_TRACE(s.name);
        // Slots 1 and 2 hold some other stage's maps before the start.
        LoadTris(meshMap1, "other1", OutOfTheWay());
        LoadTris(meshMap2, "other2", OutOfTheWay());
        Scramble();
        Mat4 oldHistory[15];
        // The snapshot must be taken after Scramble and before the start, which overwrites part of
        // these matrices.
        for (int i = 0; i < 15; i++)
            oldHistory[i] = camera.rootHistory[i];
        SoundLogClear();

        s.start();

        EXPECT_EQ(stage.number, s.stageNo);
        EXPECT_EQ(MaterialId(meshMap0), FileId(s.map0));
        // 0.75 is the material id of the meshes put into slots 1 and 2 above. Stage 1 has no files
        // for them, so it must still be there afterwards.
        EXPECT_EQ(MaterialId(meshMap1), s.map1 ? FileId(s.map1) : 0.75f);
        EXPECT_EQ(MaterialId(meshMap2), s.map2 ? FileId(s.map2) : 0.75f);
        ExpectMat(stage.mapWorld[1], s.map1 ? MatrixScaling(8, 8, 8) : Junk(5), "mapWorld1");
        ExpectMat(stage.mapWorld[2], s.map2 ? MatrixScaling(8, 8, 8) : Junk(6), "mapWorld2");

        ExpectVec(dragon.pos, s.dragon, "dragonPos");
        // Just the translation may change. For stage 1, entry 0 goes from (1, 2, -1) to (0, 0,
        // -30) while its rotation and its _14 of 0.5 survive.
        for (int i = 0; i < 15; i++) {
            Mat4 want = oldHistory[i]; // the headings stay
            want._41 = s.dragon.x;
            want._42 = s.dragon.y;
            want._43 = s.dragon.z;
            ExpectMat(camera.rootHistory[i], want, "rootHistory");
        }
        EXPECT_EQ(dragon.heading, 0.0f);
        ExpectMat(dragon.headingMatrix, MatrixIdentity(), "headingMatrix");
        EXPECT_EQ(camera.pitch, 30.0f);
        EXPECT_EQ(camera.yaw, 0.0f);

        EXPECT_EQ(candles[0].lit, s.lit1);
        EXPECT_EQ(candles[1].lit, s.lit2);
        ExpectMat(candles[0].stand, MatrixTranslation(s.candle1), "candle1Matrix");
        ExpectMat(candles[1].stand, MatrixTranslation(s.candle2), "candle2Matrix");
        ExpectVec(candles[0].light.Position, s.light1, "candleLight1");
        ExpectVec(candles[1].light.Position, s.light3, "candleLight2");
        // The position is checked in the candle and again in the device, because a start has to
        // hand the light over as well as store it.
        ExpectVec(testDevice->lights[1].Position, s.light1, "light 1");
        ExpectVec(testDevice->lights[3].Position, s.light3, "light 3");
        EXPECT_EQ(testDevice->lights[1].Range, candles[0].light.Range);
        // The device lights are off right after a start even in stage 1, where candle 1 already
        // counts as lit.
        EXPECT_FALSE(testDevice->lightEnabled[1]);
        EXPECT_FALSE(testDevice->lightEnabled[3]);
        for (int i = 0; i < 16; i++) {
            EXPECT_EQ(candles[0].flameFrame[i], 0);
            EXPECT_EQ(candles[1].flameFrame[i], 0);
            EXPECT_EQ(candles[0].flameAlive[i], i % 2); // alive flames live on
            EXPECT_EQ(candles[1].flameAlive[i], 1 - i % 2);
            EXPECT_EQ(fire.frame[i], 3);
            // Flames start 5 above the foot of the stand: stage 1's first candle at (12, 0, 35)
            // gives (12, 5, 35).
            ExpectMat(candles[0].flameBase[i], MatrixTranslation(s.candle1 + Vec3{0, 5, 0}),
                      "flame1Base");
            ExpectMat(candles[1].flameBase[i], MatrixTranslation(s.candle2 + Vec3{0, 5, 0}),
                      "flame2Base");
        }

        ExpectVec(door.pos, s.door, "doorPos");
        // Both 41.1f and 41.099998f round to the same float, so this pins the exact value that the
        // door's z holds.
        EXPECT_EQ(door.pos.z, 41.099998f);
        EXPECT_EQ(door.timer, 0);
        EXPECT_EQ(scenes.fadeAlpha, 255); // every stage fades in
        EXPECT_EQ(scenes.startRequested, 1);
        EXPECT_EQ(workshop.pendulumAngle, -3.25f);
        // The casts give both arms of the conditional one function pointer type. Stages 2 and 3
        // must leave the scene that Scramble set.
        EXPECT_EQ(scenes.current, s.stageNo == 1 ? (SceneFunc)StageFrame : (SceneFunc)TitleFrame);
        EXPECT_EQ(SoundOps(), s.sounds);

        if (s.stageNo != 3) {
            EXPECT_EQ(workshop.ropeBurnt, 1); // the workshop is left as it was
            EXPECT_EQ(workshop.woodBoxRemain[0], 17);
        }
    }
}

TEST(StageSetUp, WorkshopPlacesBoxesRopeAndBlock)
{
    SetUpStageWorld();
    Scramble();
    LoadStage3();

    const Vec3 wood[3] = {{34, 0, -22}, {38, 0, -22}, {36, 0, -8}};
    // Metal boxes 2k and 2k+1 stand 4 and 8 above wooden box k, so boxes 4 and 5 are over the
    // wooden one at (36, 0, -8).
    const Vec3 metal[6] = {{34, 4, -22}, {34, 8, -22}, {38, 4, -22},
                           {38, 8, -22}, {36, 4, -8},  {36, 8, -8}};
    // Scaling comes first in the products below, so it enlarges the mesh but not the position. The
    // other way round, a box at x = 34 would land at 272.
    Mat4 scale8 = MatrixScaling(8, 8, 8);
    for (int k = 0; k < 3; k++) {
        ExpectVec(workshop.woodBoxPos[k], wood[k], "woodBoxPos");
        ExpectMat(workshop.woodBoxWorld[k], scale8 * MatrixTranslation(wood[k]), "woodBoxWorld");
        EXPECT_EQ(workshop.woodBoxRemain[k], 100);
        EXPECT_EQ(workshop.woodBoxGone[k], 0);
    }
    for (int k = 0; k < 6; k++) {
        ExpectVec(workshop.metalBoxPos[k], metal[k], "metalBoxPos");
        ExpectMat(workshop.metalBoxWorld[k], scale8 * MatrixTranslation(metal[k]), "metalBoxWorld");
    }
    // Ten segments 5 apart up the tilted axis from the anchor, then the pendulum pair.
    Mat4 tilt = MatrixRotationYawPitchRoll(0, -35.5f * kDegToRad, 0.2007129f);
    // The order matters: a segment is first lifted by 5k, then tilted about the origin, then moved
    // to the anchor. Tilting first would stack the segments straight up.
    for (int k = 0; k < 10; k++)
        ExpectMat(workshop.ropeWorld[k],
                  MatrixTranslation(0, 5.0f * k, 0) * tilt * MatrixTranslation(-26, 0, 25),
                  "ropeWorld");
    ExpectVec(MatrixGetTranslation(workshop.ropeWorld[0]), {-26, 0, 25}, "rope anchor");
    // A check that does not reuse the matrix product: segment 9 is 45 along the axis, and 35.5
    // degrees is 0.6195919 radians, which gives a height of about 35.9. The other path through the
    // arithmetic needs the tolerance.
    EXPECT_NEAR(workshop.ropeWorld[9]._42, 45 * std::cos(0.6195919f) * std::cos(0.2007129f), 1e-4);
    ExpectMat(workshop.ropeWorld[10], MatrixTranslation(-34, 24, 2), "ropeWorld[10]");
    ExpectMat(workshop.ropeWorld[11], MatrixTranslation(-34, 28, 2), "ropeWorld[11]");
    ExpectVec(workshop.fallBlockPos, {-34, 17, 2}, "fallBlockPos");
    ExpectMat(workshop.fallBlockWorld, scale8 * MatrixTranslation(-34, 17, 2), "fallBlockWorld");
    EXPECT_EQ(workshop.fallBlockSpeed, 0.0f);
    EXPECT_EQ(workshop.ropeBurnt, 0);

    const struct {
        MeshAsset *asset;
        const char *file;
    } loaded[] = {{&meshFallBlock, "fallblock"},
                  {&meshWoodBox, "woodbox"},
                  {&meshWoodBoxBurn, "woodbox_burn"},
                  {&meshMetalBox, "metalbox"}};
    for (auto &l : loaded)
        EXPECT_EQ(MaterialId(*l.asset), FileId(l.file)) << l.file;
}

TEST(StageSetUp, ReturnToTitleRestartsTitleMusicAndLeavesCracklesPlaying)
{
    SetUpStageWorld();
    Scramble();
    // Scramble leaves the title as the current scene, so without this line the scene check would
    // pass even if nothing happened.
    scenes.current = StageFrame;
    SoundLogClear();
    ReturnToTitle();
    EXPECT_EQ(scenes.current, (SceneFunc)TitleFrame);
    EXPECT_EQ(scenes.escapeLatch, 1);
    EXPECT_EQ(scenes.startRequested, 0);
    EXPECT_EQ(scenes.fadeAlpha, 0);
    // The whole log must match, so a stop or rewind of either crackle would fail here too.
    std::vector<std::string> want = {"Stop sndBgm", "SetCurrentPosition sndBgm", "LoadSound sndBgm",
                                     "Play sndBgm"};
    EXPECT_EQ(SoundOps(), want);
}

namespace {

// The hook receives just the message, so the position to compare with reaches it through this
// global.
Vec3 scrambledPos;

// Runs inside FatalError, after the message and before the exit.
void ReportWhatChanged(const char *)
{
    // Compares three values with what Scramble set. The text printed to stderr is what the death
    // test matches.
    bool untouched = dragon.pos == scrambledPos && stage.number == 0 && door.timer == 99;
    std::fprintf(stderr, untouched ? "stage untouched\n" : "stage half set up\n");
}

} // namespace

TEST(StageSetUpDeathTest, MissingFileStopsTheGameBeforeTheStageChanges)
{
    SetUpStageWorld();
    const struct {
        void (*start)();
        const char *name; // the last file the start loads
    } rows[] = {{LoadStage2, "map2-02"}, {LoadStage3, "metalbox"}};
    for (auto &r : rows) {
        SCOPED_TRACE(r.name);
        std::string path = std::string("XFile/") + r.name + ".x";
        // The block runs in a child process, so the scrambled state and the hook vanish with it,
        // but the deleted file stays deleted on disk.
        EXPECT_EXIT(
            {
                Scramble();
                scrambledPos = dragon.pos;
                std::remove(path.c_str());
                fatalHook = ReportWhatChanged;
                r.start();
            },
            testing::ExitedWithCode(1), "stage untouched");
        WriteXFile(path, OutOfTheWay(), FileId(r.name)); // the child removed it
    }
}
