// camera_test.cpp -- the chase camera's pull-in, its lag, and leaving a stage with Escape
#include <gtest/gtest.h>

#include "audio/sound.h"
#include "fixture.h"
#include "shell/input.h"
#include "shell/loop.h"
#include "stage/animate.h"
#include "stage/door.h"
#include "stage/locomotion.h"
#include "stage/setup.h"
#include "stage/stage_frame.h"
#include "stage/workshop.h"
#include "title/title.h"

namespace {

// Checks where PlaceCamera puts the eye, how the root history delays it, and what Escape does in
// StageFrame. The camera tests load a wall or floor into one of the stage's meshes, place the
// camera and compare the eye with one worked out here from the arm's length and angles. Everything
// runs on the game's own globals, so each test or table row first sets those it depends on. The
// history test calls ShiftRootHistory by itself, and the Escape test plays a single frame of keys
// through the real input into a started stage.
const float k = kDegToRad;

// SetUp fills each of these with triangles out of the way, so the one a test reloads is the only
// obstacle.
MeshAsset *const kProbed[] = {&meshMap0,      &meshMap1,     &meshMap2,    &meshDoor,
                              &meshFallBlock, &meshMetalBox, &meshWoodBox, &meshWoodBoxBurn};

class Camera : public ::testing::Test {
  protected:
    // The world is scaled by 8, so a wall given to a mesh at z / 8 stands at world z.
    void SetUp() override
    {
        SetUpStageWorld();
        for (MeshAsset *a : kProbed)
            LoadTris(*a, "far", OutOfTheWay());
        stage.number = 1;
        dragon.pos = {0, 0, 0};
        // The body one above the feet makes the test ray run along the arm.
        dragon.bodyWorld = MatrixTranslation(0, 1, 0);
        // The turn of 0.3 must not swing the arm: with zero pitch and yaw the free eye is (1, 2,
        // 3) + (0, 0, -13) = (1, 2, -10).
        camera.rootHistory[14] = MatrixRotationY(0.3f) * MatrixTranslation(1, 2, 3);
        camera.pitch = 0;
        camera.yaw = 0;
        door.pos = {0, 0, 0};
        Mat4 s8 = MatrixScaling(8, 8, 8);
        stage.mapWorld[1] = stage.mapWorld[2] = workshop.fallBlockWorld = s8;
        for (int i = 0; i < 6; i++)
            workshop.metalBoxWorld[i] = s8;
        for (int i = 0; i < 3; i++) {
            // Scaling comes first in the product, so the shift is 100 world units and is not
            // multiplied by 8.
            workshop.woodBoxWorld[i] = s8 * MatrixTranslation(0, 0, 100); // out of the way
            workshop.woodBoxGone[i] = 0;
        }
        // Only the middle box is left in the camera's way, which is why the table of objects below
        // switches woodBoxGone[1].
        workshop.woodBoxWorld[1] = s8;
    }

    // Turns an offset by the camera's pitch, then its yaw, and adds only the position of the
    // oldest history entry; that entry's rotation is left out.
    Vec3 Eye(Vec3 v) const
    {
        Mat4 rot = MatrixRotationX(camera.pitch * k) * MatrixRotationY(camera.yaw * k);
        return Vec3TransformNormal(v, rot) + MatrixGetTranslation(camera.rootHistory[14]);
    }
};

void ExpectNear(Vec3 got, Vec3 want, float tol)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

void ExpectMat(const Mat4 &got, const Mat4 &want)
{
    // Steps through the matrix as 16 floats in a row from _11 and compares them exactly, with no
    // tolerance.
    for (int i = 0; i < 16; i++)
        EXPECT_EQ((&got._11)[i], (&want._11)[i]) << "element " << i;
}

// Mesh units are world / 8 at the maps' scaling.
std::vector<Tri> World(std::vector<Tri> tris)
{
    // The list is taken by value, so the caller's triangles keep their world coordinates; 50
    // becomes 6.25 here and is 50 again once the map's matrix is applied.
    for (Tri &t : tris)
        for (Vec3 *p : {&t.a, &t.b, &t.c})
            *p = *p * 0.125f;
    return tris;
}

} // namespace

TEST_F(Camera, NoWallLeavesEyeAtFullArmFromLaggedPlacement)
{
    // The angles include a yaw beyond a full turn, which must work without being wrapped first.
    const struct {
        float pitch, yaw;
    } views[] = {{30, 0}, {0, 0}, {45, 90}, {1.46f, -400}, {80, 33.3f}};
    for (auto v : views) {
        SCOPED_TRACE(testing::Message() << v.pitch << " " << v.yaw);
        camera.pitch = v.pitch;
        camera.yaw = v.yaw;
        SoundLogClear();
        PlaceCamera();
        Vec3 eye = Eye({0, 0, -13});
        EXPECT_EQ(camera.eye, eye);
        EXPECT_EQ(camera.at, Vec3TransformCoord({0, 4, 0}, camera.rootHistory[14]));
        // The listener stands at the eye and faces where the camera looks.
        std::vector<std::string> ops = {"SetPosition listener", "SetOrientation listener"};
        EXPECT_EQ(SoundOps(), ops);
        Vec3 front = Vec3Normalize(camera.at - eye);
        std::vector<float> pos = SoundOpNumbers("SetPosition", "listener");
        std::vector<float> turn = SoundOpNumbers("SetOrientation", "listener");
        ASSERT_EQ(pos.size(), 3u);
        ASSERT_EQ(turn.size(), 6u);
        // The position, then the listener's front, then its up vector; the last six line up with
        // the six numbers of SetOrientation.
        const float want[9] = {eye.x, eye.y, eye.z, front.x, front.y, front.z, 0, 1, 0};
        for (int i = 0; i < 9; i++)
            EXPECT_NEAR(i < 3 ? pos[i] : turn[i - 3], want[i], 1e-5) << i;
        ExpectMat(camera.yawMatrix, MatrixRotationY(v.yaw * k));
        ExpectMat(testDevice->view, MatrixLookAtLH(eye, camera.at, {0, 1, 0}));
        // A field of view of 60 degrees in radians, a 4:3 picture, and near and far planes at 1
        // and 2000.
        ExpectMat(testDevice->projection,
                  MatrixPerspectiveFovLH(1.0471976f, 1.3333334f, 1.0f, 2000.0f));
    }
}

TEST_F(Camera, WallAlongTheRayPullsEyeInAndLiftsIt)
{
    // wall: world z of a wall across the ray; floor: a level face instead.
    const struct {
        float pitch, yaw, wallZ;
        bool floor, pulled;
    } rows[] = {
        {0, 0, -2, false, true},  {0, 0, -6.5f, false, true}, {0, 0, -12.5f, false, true},
        {0, 0, -13, false, true}, {0, 0, -16, false, false},  {0, 0, 5, false, false},
        {30, 0, -8, false, true}, {20, 180, 6, false, true},  {-20, 0, 0, true, false},
    };
    for (auto r : rows) {
        SCOPED_TRACE(testing::Message() << r.pitch << " " << r.yaw << " " << r.wallZ);
        camera.pitch = r.pitch;
        camera.yaw = r.yaw;
        // At a pitch of -20 the arm dips and would cross this floor after about 1.5 units (0.5 /
        // sin 20), yet the row expects the full arm.
        if (r.floor) // level, half a unit below the ray's start, all around it
            LoadTris(meshMap0, "floor",
                     World({{{-50, 0.5f, -50}, {-50, 0.5f, 50}, {50, 0.5f, 50}},
                            {{-50, 0.5f, -50}, {50, 0.5f, 50}, {50, 0.5f, -50}}}));
        else
            LoadTris(meshMap0, "wall", WallAcrossZ(r.wallZ / 8));
        PlaceCamera();

        Vec3 dir = Vec3Normalize(Vec3TransformNormal(
            {0, 0, -13}, MatrixRotationX(camera.pitch * k) * MatrixRotationY(camera.yaw * k)));
        // The length along the slanted arm at which it meets the wall: at pitch 30 and z = -8 it
        // is 8 / cos 30, about 9.24.
        float d = r.wallZ / dir.z;
        // The nearer the wall, the higher the eye. At d = 2 the lift is 5.652174 - 0.869565, about
        // 4.78; at the full 13 it falls to 0, so pulled and free eye meet without a jump.
        Vec3 want = r.pulled ? Eye({0, 5.652174f - d / 2.3f, -d}) : Eye({0, 0, -13});
        ExpectNear(camera.eye, want, 1e-4f);
        if (r.wallZ == -13 || !r.pulled) {
            EXPECT_EQ(camera.eye, Eye({0, 0, -13})); // exactly the free eye
        }
    }
}

TEST_F(Camera, OnlyTheStagesObjectsPullTheCameraIn)
{
    const struct {
        int stage;
        MeshAsset *asset;
        int gone; // woodBoxGone of the box in the way
        bool pulled;
    } rows[] = {
        {1, &meshMap0, 0, true},      {1, &meshDoor, 0, true},         {1, &meshMap1, 0, false},
        {1, &meshMap2, 0, false},     {1, &meshFallBlock, 0, false},   {1, &meshWoodBox, 0, false},
        {2, &meshMap1, 0, true},      {2, &meshMap2, 0, true},         {2, &meshMetalBox, 0, false},
        {3, &meshFallBlock, 0, true}, {3, &meshMetalBox, 0, true},     {3, &meshWoodBox, 0, true},
        {3, &meshWoodBox, 1, false},  {3, &meshWoodBoxBurn, 0, false},
    };
    for (auto r : rows) {
        SCOPED_TRACE(testing::Message() << "stage " << r.stage << " "
                                        << AssetName(r.asset->mesh->gpu) << " gone " << r.gone);
        stage.number = r.stage;
        // Set in every row, as the row with a burnt box would otherwise leave its 1 for the next.
        workshop.woodBoxGone[1] = r.gone;
        LoadTris(*r.asset, "wall", WallAcrossZ(-6.0f / 8));
        PlaceCamera();
        // The wall is 6 along a level arm, so a pulled eye is lifted by 5.652174 - 2.608696, about
        // 3.04.
        Vec3 want = r.pulled ? Eye({0, 5.652174f - 6 / 2.3f, -6}) : Eye({0, 0, -13});
        ExpectNear(camera.eye, want, 1e-4f);
        // Takes the wall away again; left in place, it could pull the camera in for a later row of
        // the same stage.
        LoadTris(*r.asset, "far", OutOfTheWay());
    }
}

TEST(RootHistory, HeightAndHeadingLagFifteenFramesWalkingOne)
{
    // Turn, height, x and z all change with n, so a matrix in the history shows which frame it
    // came from.
    auto root = [](int n) {
        return MatrixRotationY(0.01f * n) * MatrixTranslation((float)n, 10.0f + n, 2.0f * n);
    };
    for (int i = 0; i < 15; i++)
        camera.rootHistory[i] = MatrixIdentity();
    dragon.rootMatrix = root(0);
    // Twenty frames are more than the 15 entries, so the start-up identities are seen both in the
    // history and pushed out of it.
    for (int n = 1; n <= 20; n++) {
        ShiftRootHistory(); // as the update does, before rebuilding rootMatrix
        for (int i = 0; i < 15; i++) {
            // Entry 0 is the previous frame's root. At n = 3, entry 2 holds root(0) and entry 3 is
            // still the identity.
            int from = n - 1 - i;
            Mat4 want = from >= 0 ? root(from) : MatrixIdentity();
            // Every entry gets the newest x and z, so the camera follows the walk one frame behind
            // while height and turn trail by the entry's age.
            want._41 = root(n - 1)._41;
            want._43 = root(n - 1)._43;
            ExpectMat(camera.rootHistory[i], want);
        }
        dragon.rootMatrix = root(n);
    }
    // The camera's entry: the height of 15 frames before the one being drawn.
    EXPECT_EQ(camera.rootHistory[14]._42, 10.0f + 5);
}

TEST(StageFrameEscape, UnlatchedEscapeLeavesForTitleWithNothingDrawn)
{
    SetUpStageWorld();
    const uint16_t escape = 1 << 1;
    // The latch makes one press count once: a fresh press leaves and sets it, a held key changes
    // nothing, and a frame without the key clears it.
    const struct {
        uint16_t keys;
        int latch;
        bool leaves;
        int latchAfter;
    } rows[] = {{escape, 0, true, 1}, {escape, 1, false, 1}, {0, 1, false, 0}, {0, 0, false, 0}};
    for (auto r : rows) {
        SCOPED_TRACE(testing::Message() << "keys " << r.keys << " latch " << r.latch);
        // Started anew for each row, because a row that leaves has switched the scene to the
        // title.
        StartStage1();
        InputPlayRuns({{1, r.keys}});
        // Brings the run's keys into the snapshot that StageFrame reads, so it has to come before
        // the call.
        InputBeginFrame();
        scenes.escapeLatch = r.latch;
        scenes.fadeAlpha = 100;
        scenes.startRequested = 1;
        // The device keeps counting across rows, so the checks compare with the counts from just
        // before the frame.
        int begun = testDevice->scenesBegun, presented = testDevice->framesPresented;
        Vec3 pos = dragon.pos;
        // Removes the sounds of starting the stage, since the list below must match in full and in
        // order.
        SoundLogClear();

        StageFrame();

        EXPECT_EQ(scenes.escapeLatch, r.latchAfter);
        if (r.leaves) {
            EXPECT_EQ(scenes.current, (SceneFunc)TitleFrame);
            // Escape is handled before anything is drawn or moved: no scene is begun, no frame
            // presented, and the dragon stays put.
            EXPECT_EQ(testDevice->scenesBegun, begun);
            EXPECT_EQ(testDevice->framesPresented, presented);
            EXPECT_EQ(dragon.pos, pos);
            EXPECT_EQ(scenes.startRequested, 0);
            EXPECT_EQ(scenes.fadeAlpha, 0);
            std::vector<std::string> want = {"Stop sndFire1A",
                                             "Stop sndFire1B",
                                             "SetCurrentPosition sndFire1A",
                                             "SetCurrentPosition sndFire1B",
                                             "Stop sndBgm",
                                             "SetCurrentPosition sndBgm",
                                             "LoadSound sndBgm",
                                             "Play sndBgm"};
            // The music is stopped and rewound before its slot is loaded again, and played only
            // after that.
            EXPECT_EQ(SoundOps(), want);
        } else {
            EXPECT_EQ(scenes.current, (SceneFunc)StageFrame);
            EXPECT_EQ(testDevice->scenesBegun, begun + 1);
            EXPECT_EQ(testDevice->framesPresented, presented + 1);
            EXPECT_EQ(testDevice->lastClearColor, 0xFF000000u);
            EXPECT_EQ(scenes.startRequested, 1);
            EXPECT_EQ(scenes.fadeAlpha, 95); // the stage fades in
        }
    }
    InputClose();
}
