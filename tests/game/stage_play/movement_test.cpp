// movement_test.cpp -- walking, walls, ground, jumping, falling and the body, played frame by frame
#include <cmath>
#include <gtest/gtest.h>

#include "harness.h"
#include "stage/animate.h"
#include "stage/door.h"
#include "stage/ground.h"
#include "stage/jump.h"
#include "stage/locomotion.h"
#include "stage/setup.h"
#include "stage/stage_frame.h"
#include "stage/wall.h"
#include "stage/workshop.h"

namespace {

// A wide level floor at height 0.
void FlatMap()
{
    MapBuilder m;
    m.Floor(-200, 200, -200, 200, 0);
    m.Build(meshMap0, 8);
}

struct MovementTest : ::testing::Test {
    void SetUp() override { ResetStage({0, 0, 0}); }
    void TearDown() override { ReleaseFixtures(); }
};

TEST_F(MovementTest, CameraKeysRampAndCoast)
{
    // A from rest: full turning speed after 15 frames, the yaw the sum of the speeds.
    FlatMap();
    HoldKeys({GAME_CAMERA_LEFT});
    float sum = 0, speed = 0;
    for (int i = 0; i < 15; i++) {
        Step();
        speed += 0.1f;
        sum += speed;
    }
    EXPECT_EQ(camera.yawSpeed, 1.5000002f);
    EXPECT_FLOAT_EQ(camera.yaw, sum);
    Step();
    EXPECT_EQ(camera.yawSpeed, 1.5000002f);

    // D reverses at once, keeping the magnitude.
    HoldKeys({GAME_CAMERA_RIGHT});
    Step();
    EXPECT_FLOAT_EQ(camera.yawSpeed, -1.5000002f);

    // Released: the speed falls by 0.1 a frame and the camera coasts, then stops.
    ReleaseKeys();
    float before = camera.yaw;
    Step();
    EXPECT_FLOAT_EQ(camera.yawSpeed, -1.4000002f);
    EXPECT_FLOAT_EQ(camera.yaw, before - 1.4000002f);
    Steps(15);
    EXPECT_EQ(camera.yawSpeed, 0.0f);
    before = camera.yaw;
    Steps(3);
    EXPECT_EQ(camera.yaw, before);
}

TEST_F(MovementTest, AAndDTogetherEachTurnInTheSameFrame)
{
    // A makes the speed positive and adds it, then D makes it negative and adds it.
    FlatMap();
    HoldKeys({GAME_CAMERA_LEFT, GAME_CAMERA_RIGHT});
    Step();
    EXPECT_FLOAT_EQ(camera.yawSpeed, -0.2f);
    EXPECT_FLOAT_EQ(camera.yaw, 0.1f - 0.2f);
    Step();
    EXPECT_FLOAT_EQ(camera.yawSpeed, -0.4f);
    EXPECT_FLOAT_EQ(camera.yaw, 0.1f - 0.2f + 0.3f - 0.4f);
}

TEST_F(MovementTest, PitchKeysApproachTheirLimitsAndDriftBack)
{
    FlatMap();
    HoldKeys({GAME_TILT_DOWN});
    Steps(74);
    EXPECT_NEAR(camera.pitch, 1.46f, 0.01f);
    EXPECT_LE(camera.pitch, 1.5f);
    float low = camera.pitch;
    Steps(20);
    EXPECT_EQ(camera.pitch, low);

    // Holding A alone keeps the pitch where it is.
    HoldKeys({GAME_CAMERA_LEFT});
    Steps(5);
    EXPECT_EQ(camera.pitch, low);

    HoldKeys({GAME_TILT_UP});
    Steps(400);
    EXPECT_LT(camera.pitch, 80.0f);
    EXPECT_GT(camera.pitch, 79.9f);

    // Without a camera key the camera drifts back toward 30 by a 25th of the difference.
    ReleaseKeys();
    float p = camera.pitch;
    Step();
    EXPECT_FLOAT_EQ(camera.pitch, p - (p - 30) / 25);
    Steps(400);
    EXPECT_NEAR(camera.pitch, 30.0f, 0.001f);
}

struct WalkCase {
    std::initializer_list<int> keys;
    Vec3 direction; // unit direction of the walk, camera at rest
};

TEST_F(MovementTest, ArrowKeysWalkAtOneSpeedInEveryDirection)
{
    const float r = 0.70710677f;
    const WalkCase cases[] = {
        {{GAME_WALK_UP}, {0, 0, 1}},
        {{GAME_WALK_DOWN}, {0, 0, -1}},
        {{GAME_WALK_LEFT}, {-1, 0, 0}},
        {{GAME_WALK_UP, GAME_WALK_LEFT}, {-r, 0, r}},
        {{GAME_WALK_DOWN, GAME_WALK_RIGHT}, {r, 0, -r}},
        {{GAME_WALK_UP, GAME_WALK_DOWN}, {0, 0, 1}},     // Up wins over Down
        {{GAME_WALK_LEFT, GAME_WALK_RIGHT}, {-1, 0, 0}}, // Left wins over Right
    };
    for (const WalkCase &c : cases) {
        ResetStage({0, 0, 0});
        FlatMap();
        Settle();
        HoldKeys(c.keys);
        Steps(20); // up to full speed
        EXPECT_EQ(dragon.walkSpeed, 1.0f);
        Vec3 a = dragon.pos;
        Step();
        Vec3 d = dragon.pos - a;
        SCOPED_TRACE(testing::Message() << "walk " << c.direction.x << "," << c.direction.z);
        EXPECT_NEAR(Vec3Length({d.x, 0, d.z}), 1 / 5.2f, 1e-5f);
        EXPECT_NEAR(d.x * 5.2f, c.direction.x, 1e-4f);
        EXPECT_NEAR(d.z * 5.2f, c.direction.z, 1e-4f);
    }
}

TEST_F(MovementTest, ReleasedWalkCoastsAlongTheBodyNotTheKeys)
{
    FlatMap();
    Settle();
    HoldKeys({GAME_WALK_UP});
    Steps(20);
    // Three frames of Right turn the body by 7 degrees a frame, well short of +x.
    HoldKeys({GAME_WALK_RIGHT});
    Steps(3);
    EXPECT_FLOAT_EQ(dragon.heading, 21.0f);
    ReleaseKeys();
    int moving = 0;
    for (int i = 0; i < 12; i++) {
        Vec3 a = dragon.pos;
        Step();
        Vec3 d = dragon.pos - a;
        if (d.x == 0 && d.z == 0)
            continue;
        moving++;
        float len = Vec3Length({d.x, 0, d.z});
        EXPECT_NEAR(d.x / len, std::sin(21 * kDegToRad), 1e-4f);
        EXPECT_NEAR(d.z / len, std::cos(21 * kDegToRad), 1e-4f);
    }
    EXPECT_EQ(moving, 7); // from full speed to 0 by 0.13 a frame, 0 in the 8th
    EXPECT_EQ(dragon.walkSpeed, 0.0f);
}

TEST_F(MovementTest, CameraSwingsBehindAWalkTowardIt)
{
    FlatMap();
    Settle();
    HoldKeys({GAME_WALK_DOWN});
    Step();
    EXPECT_NEAR(camera.yaw, 4.5f, 1e-4f); // exactly opposite: half of 180, divided by 20
    float prev = camera.yaw;
    Step();
    EXPECT_NEAR(camera.yaw - prev, (180 - prev) / 2 / 20, 1e-3f);
    Steps(300);
    EXPECT_NEAR(camera.yaw, 180.0f, 0.1f);
    // The walk keeps the direction fixed at the key press while the camera swings.
    EXPECT_EQ(dragon.pos.x, 0.0f);
    EXPECT_LT(dragon.pos.z, -30.0f);
}

TEST_F(MovementTest, WalkingStraightAwayNeverLosesTheCamera)
{
    // With the camera and the walk along the same direction the dot product of the
    // follow can round past 1; the camera must neither turn nor lose its yaw.
    FlatMap();
    for (int i = 0; i < 720; i++) {
        float yaw = i * 0.5137f;
        camera.yaw = yaw;
        camera.yawMatrix = MatrixRotationY(yaw * kDegToRad);
        dragon.walking = 0;
        HoldKeys({GAME_WALK_UP});
        Step();
        ASSERT_FALSE(std::isnan(camera.yaw)) << "yaw " << yaw;
        ASSERT_NEAR(camera.yaw, yaw, 1e-3f) << "yaw " << yaw;
        ASSERT_FALSE(std::isnan(dragon.heading)) << "yaw " << yaw;
    }
}

TEST_F(MovementTest, WalkIntoAWallSettlesShortOfIt)
{
    MapBuilder m;
    m.Floor(-100, 100, -100, 100, 0);
    m.WallZ(10, -100, 100, 0, 16);
    m.Build(meshMap0, 8);
    Settle();
    HoldKeys({GAME_WALK_UP});
    float maxZ = -100;
    for (int i = 0; i < 200; i++) {
        Step();
        maxZ = std::max(maxZ, dragon.pos.z);
    }
    // The step forward is balanced by the pushes of the facing group (probing from
    // before the step) and the +z group (after it): 2 (3 - d) = 1 + 0.19.
    EXPECT_NEAR(dragon.pos.z, 7.404f, 0.005f);
    EXPECT_LT(maxZ, 8.0f);
    ReleaseKeys();
    Steps(20);
    EXPECT_EQ(dragon.walkSpeed, 0.0f);

    // A dragon standing still is never pushed, even inside the clearance.
    dragon.pos.z = 9;
    Steps(10);
    EXPECT_EQ(dragon.pos.z, 9.0f);
    EXPECT_EQ(dragon.pos.x, 0.0f);
}

TEST_F(MovementTest, WallBehindIsSeenOnlyByItsAxis)
{
    MapBuilder m;
    m.Floor(-100, 100, -100, 100, 0);
    m.WallZ(-2, -100, 100, 0, 16); // 2 behind the dragon
    m.Build(meshMap0, 8);
    Settle();
    HoldKeys({GAME_WALK_RIGHT}); // walk along the wall
    Step();
    // Only the -z group pushes: (3 - 2) / 5.2 away from the wall.
    EXPECT_NEAR(dragon.pos.z, 1 / 5.2f, 1e-5f);
}

TEST_F(MovementTest, NearestWallBeyondTheClearanceShieldsFartherWalls)
{
    // Straight ahead (+z) a wall 4 away: nearest, but beyond the clearance, so no push.
    // Behind it along the same ray, in another map slot, a slanted wall whose plane passes
    // within 3 of the dragon: it would push, were it the nearest.
    for (bool shield : {true, false}) {
        SCOPED_TRACE(shield);
        ResetStage({0, 0, 0});
        stage.number = 2;
        MapBuilder near;
        near.Floor(-100, 100, -100, 100, 0);
        if (shield)
            near.WallZ(4, -1, 1, 0, 16);
        near.Build(meshMap0, 8);
        MapBuilder slanted; // through (0, 5), 30 degrees off the ray: 2.5 across
        slanted.Quad({-0.5f, 0, 4.134f}, {-0.5f, 16, 4.134f}, {0.5f, 16, 5.866f},
                     {0.5f, 0, 5.866f});
        slanted.Build(meshMap1, 8);
        MapBuilder far;
        far.Floor(600, 610, 600, 610, 0);
        far.Build(meshMap2, 8);
        PrepareWallProbes();
        dragon.forward = {0, 0, 1};
        dragon.walkSpeed = 1;
        PushOut();
        if (shield)
            EXPECT_TRUE(dragon.pos == (Vec3{0, 0, 0}));
        else
            EXPECT_GT(Vec3Length(dragon.pos), 0.05f);
    }
}

struct SolidCase {
    const char *name;
    int stage;
    int object; // 0 map slot 1, 1 metal box, 2 wood box, 3 burnt wood box, 4 block, 5 door, 6 risen
                // door
    bool blocks;
};

TEST_F(MovementTest, SolidObjectsBlockOnlyInTheirStages)
{
    const SolidCase cases[] = {
        {"map slot 1 in stage 1", 1, 0, false}, // left over from an earlier stage 3
        {"map slot 1 in stage 2", 2, 0, true},
        {"metal box in stage 2", 2, 1, false},
        {"metal box in stage 3", 3, 1, true},
        {"wood box", 3, 2, true},
        {"burnt wood box", 3, 3, false},
        {"block", 3, 4, true},
        {"closed door", 1, 5, true},
        {"risen door", 1, 6, false}, // its rays pass below it
    };
    for (const SolidCase &c : cases) {
        SCOPED_TRACE(c.name);
        ResetStage({0, 0, 0});
        MapBuilder floor;
        floor.Floor(-200, 200, -200, 200, 0);
        floor.Build(meshMap0, 8);
        MapBuilder wall;
        wall.WallZ(10, -50, 50, 0, 16);
        wall.Build(meshMap1, 8);
        MapBuilder box; // 4 wide, its south face at z = 10
        box.Box({-2, 0, -2}, {2, 4, 2});
        box.Build(meshMetalBox, 8);
        box.Build(meshWoodBox, 8);
        box.Build(meshFallBlock, 8);
        MapBuilder panel; // a door 12 wide, 8 high, 1 thick, south face at z = 10
        panel.Box({-6, 0, -0.5f}, {6, 8, 0.5f});
        panel.Build(meshDoor, 8);
        MapBuilder far;
        far.Floor(600, 610, 600, 610, 0);
        if (c.object != 0)
            far.Build(meshMap1, 8);
        far.Build(meshMap2, 8);
        stage.number = c.stage;
        Mat4 at = MatrixScaling(8, 8, 8) * MatrixTranslation(0, 0, 12);
        if (c.object == 1)
            workshop.metalBoxWorld[0] = at;
        if (c.object == 2 || c.object == 3) {
            workshop.woodBoxWorld[0] = at;
            workshop.woodBoxGone[0] = c.object == 3;
        }
        if (c.object == 4)
            workshop.fallBlockWorld = at;
        if (c.object >= 5)
            door.pos = {0, c.object == 6 ? 7.9f : 0.0f, 10.5f};
        Settle();
        HoldKeys({GAME_WALK_UP});
        Steps(150);
        if (c.blocks)
            EXPECT_LT(dragon.pos.z, 8.0f);
        else
            EXPECT_GT(dragon.pos.z, 15.0f);
    }
}

struct LedgeCase {
    const char *name;
    float height;
    bool ramp;
    bool climbed;
};

TEST_F(MovementTest, LowLedgesAreClimbedHighOnesStopTheWalk)
{
    const LedgeCase cases[] = {
        {"low step", 0.125f, false, true},      // below the axis probes at the feet + 0.2
        {"knee-high step", 0.5f, false, false}, // its face is a wall to the probes at 0.2
        {"high ledge", 1.5f, false, false},     // above the ground ray's origin as well
        {"ramp", 4.0f, true, true},             // a slope is no wall
    };
    for (const LedgeCase &c : cases) {
        SCOPED_TRACE(c.name);
        ResetStage({0, 0, 0});
        MapBuilder m;
        m.Floor(-100, 100, -100, 10, 0);
        if (c.ramp) {
            m.Ramp(-100, 100, 10, 18, 0, c.height);
            m.Floor(-100, 100, 18, 100, c.height);
        } else {
            m.WallZ(10, -100, 100, 0, c.height);
            m.Floor(-100, 100, 10, 100, c.height);
        }
        m.Build(meshMap0, 8);
        Settle();
        HoldKeys({GAME_WALK_UP});
        Steps(150);
        if (c.climbed) {
            EXPECT_GT(dragon.pos.z, 20.0f);
            EXPECT_NEAR(dragon.pos.y, c.height - 0.012f, 0.002f);
        } else {
            EXPECT_LT(dragon.pos.z, 9.0f);
            EXPECT_NEAR(dragon.pos.y, -0.012f, 0.002f);
        }
    }
}

TEST_F(MovementTest, StandingSettlesIntoTheLandingCycle)
{
    FlatMap();
    Settle();
    // Gravity lowers the dragon by 0.012 after the landing; the next probe lifts it back.
    EXPECT_NEAR(dragon.pos.y, -0.012f, 1e-6f);
    EXPECT_EQ(dragon.onGround, 1);
    EXPECT_FLOAT_EQ(dragon.fallSpeed, 0.012f);
    // The shadow: a full-size square 0.017 above the floor, no tilt.
    EXPECT_FLOAT_EQ(dragon.shadowWorld._11, 1 / (1 + 0.25f * (0.988f - 1)));
    EXPECT_EQ(dragon.shadowWorld._33, dragon.shadowWorld._11);
    EXPECT_EQ(dragon.shadowWorld._22, 0.0f);
    EXPECT_NEAR(dragon.shadowWorld._42, 0.017f, 1e-5f);
}

struct JumpSample {
    int frame;
    float y;
    int fluttering;
};

TEST_F(MovementTest, HeldJumpRisesFluttersAndSinks)
{
    FlatMap();
    Settle();
    HoldKeys({GAME_JUMP});
    float peak = -1;
    int peakFrame = 0;
    std::vector<float> y(1, 0.0f);
    std::vector<int> flutter(1, 0);
    for (int k = 1; k <= 200; k++) {
        Step();
        y.push_back(dragon.pos.y);
        flutter.push_back(dragon.fluttering);
        if (dragon.pos.y > peak) {
            peak = dragon.pos.y;
            peakFrame = k;
        }
    }
    EXPECT_NEAR(y[1], 0.6f, 1e-6f);
    EXPECT_NEAR(y[2] - y[1], 0.3f, 1e-6f);
    EXPECT_EQ(peakFrame, 39);
    EXPECT_NEAR(peak, 2.552f, 0.002f);
    EXPECT_EQ(flutter[20], 0);
    EXPECT_EQ(flutter[21], 1); // the wings beat fast from frame 21
    // Frame 40 adds its last rise and starts the sinking, k x 0.0013 in frame k.
    EXPECT_NEAR(y[40] - y[39], 0.015f - 0.052f, 1e-5f);
    EXPECT_NEAR(y[41] - y[40], -41 * 0.0013f, 1e-5f);
    // It lands, and holding X through the landing does not jump again.
    EXPECT_EQ(dragon.onGround, 1);
    EXPECT_NEAR(dragon.pos.y, -0.012f, 0.002f);
    EXPECT_EQ(CountPlays(sndJump), 1);
    EXPECT_EQ(dragon.jumpLatch, 1);
}

TEST_F(MovementTest, TappedOrCutJumpsEndAtOnce)
{
    struct Case {
        int held;  // frames X is held
        float top; // highest point
    };
    const Case cases[] = {
        {1, 0.6f},               // a tap: one rise of 0.6
        {3, 0.6f + 0.3f + 0.2f}, // released in mid-rise: gravity at once
    };
    for (const Case &c : cases) {
        ResetStage({0, 0, 0});
        FlatMap();
        Settle();
        HoldKeys({GAME_JUMP});
        Steps(c.held);
        EXPECT_NEAR(dragon.pos.y, c.top, 1e-5f);
        ReleaseKeys();
        Step();
        EXPECT_NEAR(dragon.pos.y, c.top - 0.012f, 1e-5f);
        EXPECT_EQ(dragon.jumping, 0);
        Steps(60);
        EXPECT_EQ(dragon.onGround, 1);
        // Seen up on the ground, the latch frees: the next press jumps again.
        HoldKeys({GAME_JUMP});
        Step();
        EXPECT_EQ(CountPlays(sndJump), 2);
    }
}

TEST_F(MovementTest, PressingXAgainInTheAirDoesNothing)
{
    FlatMap();
    Settle();
    HoldKeys({GAME_JUMP});
    Steps(5);
    ReleaseKeys();
    Steps(3);
    float y = dragon.pos.y, speed = dragon.fallSpeed;
    HoldKeys({GAME_JUMP});
    Step();
    EXPECT_EQ(dragon.jumping, 0);
    EXPECT_FLOAT_EQ(dragon.fallSpeed, speed + 0.012f);
    EXPECT_LT(dragon.pos.y, y);
    EXPECT_EQ(CountPlays(sndJump), 1);
}

// Walks north off the edge of a floor ending at z = 10, pressing X from frame
// `pressAt` on (0: never), for `frames` frames; returns the number of the first
// frame in which no ground was found.
int WalkOffEdge(int pressAt, int frames)
{
    ResetStage({0, 0, 0});
    MapBuilder m;
    m.Floor(-100, 100, -100, 10, 0);
    m.Build(meshMap0, 8);
    Settle();
    HoldKeys({GAME_WALK_UP});
    int firstAir = 0;
    for (int k = 1; k <= frames; k++) {
        if (k == pressAt)
            HoldKeys({GAME_WALK_UP, GAME_JUMP});
        Step();
        if (!firstAir && dragon.fallSpeed > 0.013f && !dragon.jumping)
            firstAir = k;
        if (!pressAt && firstAir)
            return firstAir;
    }
    return firstAir;
}

TEST_F(MovementTest, WalkingOffAnEdgeLeavesTwoFramesToJump)
{
    int first = WalkOffEdge(0, 200);
    ASSERT_GT(first, 0);
    // In the first frame in the air the speed is 0.024 and the dragon still counts as standing.
    EXPECT_FLOAT_EQ(dragon.fallSpeed, 0.024f);
    EXPECT_EQ(dragon.onGround, 1);
    Step();
    EXPECT_EQ(dragon.onGround, 0);

    const int offsets[] = {1, 2, 3}; // frames after the last one on the ground
    for (int offset : offsets) {
        SCOPED_TRACE(offset);
        WalkOffEdge(first - 1 + offset, 200);
        EXPECT_EQ(CountPlays(sndJump), offset <= 2 ? 1 : 0);
    }

    // Pressed later: the fall slows to an eighth and the dragon flutters down.
    WalkOffEdge(-1, first + 1);
    float speed = dragon.fallSpeed, y = dragon.pos.y;
    HoldKeys({GAME_WALK_UP, GAME_JUMP});
    Step();
    EXPECT_EQ(dragon.fluttering, 1);
    EXPECT_EQ(dragon.jumpFrame, 41);
    EXPECT_FLOAT_EQ(dragon.fallSpeed, speed * 0.125f);
    EXPECT_NEAR(dragon.pos.y, y - 41 * 0.0013f - speed * 0.125f, 1e-5f);
    EXPECT_EQ(CountPlays(sndJump), 0);
}

TEST_F(MovementTest, LongFallPushesTheCameraAndFallsOutTo15)
{
    MapBuilder m;
    m.Floor(500, 600, 500, 600, 0); // nothing under the dragon
    m.Build(meshMap0, 8);
    dragon.pos = {3, 0, 4};
    std::vector<float> pitch(1, 30);
    for (int k = 1; k <= 130; k++) {
        Step();
        pitch.push_back(camera.pitch);
        if (k == 129) {
            EXPECT_EQ(dragon.pos.y, 15.0f);
            EXPECT_EQ(dragon.fallSpeed, 0.0f);
        }
    }
    EXPECT_EQ(pitch[33], 30.0f);
    EXPECT_EQ(pitch[34], 32.0f); // the fall speed reached 0.408
    EXPECT_EQ(pitch[58], 80.0f);
    EXPECT_EQ(pitch[128], 80.0f);
    EXPECT_EQ(dragon.pos.x, 3.0f);
    EXPECT_EQ(dragon.pos.z, 4.0f);
}

TEST_F(MovementTest, FarOutsideTheWorldReturnsToTheOriginOnlyWhenBothAxesAre)
{
    struct Case {
        Vec3 pos;
        bool reset;
    };
    const Case cases[] = {
        {{1500, 5, 1500}, true}, {{-1000, 5, 1000}, true}, // the bounds are open
        {{1500, 5, 0}, false},   {{0, 5, -1500}, false},   {{NAN, 5, NAN}, true},
    };
    for (const Case &c : cases) {
        dragon.pos = c.pos;
        ClampToWorld();
        if (c.reset)
            EXPECT_TRUE(dragon.pos == (Vec3{0, 0, 0}));
        else
            EXPECT_EQ(dragon.pos.y, 5.0f);
    }
}

TEST_F(MovementTest, FootstepsEvery22FramesAlternating)
{
    FlatMap();
    Settle();
    HoldKeys({GAME_WALK_UP});
    Steps(200);
    std::vector<const SoundCall *> steps;
    for (const SoundCall &c : soundCalls)
        if (c.op == "Play" && (c.slot == &sndWalk1 || c.slot == &sndWalk2))
            steps.push_back(&c);
    ASSERT_GE(steps.size(), 8u);
    EXPECT_EQ(steps[0]->slot, &sndWalk2); // the limbs swing back first, to -33
    for (size_t i = 1; i < steps.size(); i++) {
        EXPECT_EQ(steps[i]->frame - steps[i - 1]->frame, 22);
        EXPECT_NE(steps[i]->slot, steps[i - 1]->slot);
    }
    // Each placed at the dragon first.
    for (size_t i = 1; i < soundCalls.size(); i++) {
        if (soundCalls[i].op == "Play" && soundCalls[i].slot == &sndWalk2) {
            EXPECT_EQ(soundCalls[i - 1].op, "SetPosition");
            EXPECT_EQ(soundCalls[i - 1].slot, &sndWalk2);
        }
    }
}

TEST_F(MovementTest, NoFootstepsInTheAir)
{
    FlatMap();
    Settle();
    HoldKeys({GAME_WALK_UP, GAME_JUMP});
    Steps(60); // a held jump lasts longer than a stride
    EXPECT_EQ(CountPlays(sndWalk1) + CountPlays(sndWalk2), 0);
}

TEST_F(MovementTest, BodyMatricesFollowTheDragon)
{
    FlatMap();
    Settle();
    HoldKeys({GAME_WALK_UP});
    Steps(7); // limbs swung, body swayed
    EXPECT_EQ(dragon.legSwing, -21);
    EXPECT_EQ(dragon.bodySway, -7);
    EXPECT_TRUE(MatrixGetTranslation(dragon.bodyWorld) == dragon.pos);
    // rootMatrix is the heading and the place, without sway or bow.
    Mat4 root = dragon.headingMatrix * MatrixTranslation(dragon.pos);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ((&dragon.rootMatrix._11)[i], (&root._11)[i]);
    // Released, the limbs come back to exactly 0 at 3 degrees a frame.
    ReleaseKeys();
    Steps(7);
    EXPECT_EQ(dragon.legSwing, 0);
    EXPECT_EQ(dragon.bodySway, 0);
    Steps(5);
    EXPECT_EQ(dragon.legSwing, 0);
}

TEST_F(MovementTest, WingsBeatFastWhileFluttering)
{
    FlatMap();
    Settle();
    dragon.wingAngle = 0;
    dragon.wingDir = 1.0f;
    HoldKeys({GAME_JUMP});
    Steps(21);
    float w = dragon.wingAngle;
    Step();
    EXPECT_FLOAT_EQ(dragon.wingAngle - w, 8.5f);
}

TEST_F(MovementTest, SlopeShadowsLeanAsEachMapSlotHasThem)
{
    // A 45-degree ramp rising along +z, its faces wound so that their cross product, the
    // normal the ground probe takes, points up: (0, r, -r). (Faces wound the other way turn
    // the normal over, and with it the slot-1/2 shadow right side up.)
    const float r = 0.70710677f;
    struct Case {
        int slot;
        Vec3 up; // where the shadow's (0, 1, 0) ends up
    };
    // Slot 0: turned toward n by n.y radians; slots 1 and 2: turned onto -n, upside down.
    const Case cases[] = {
        {0, {0, std::cos(r), -std::sin(r)}},
        {1, {0, -r, r}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.slot);
        ResetStage({0, 0, 0});
        MapBuilder m;
        m.Ramp(-100, 100, -100, 100, -100, 100);
        if (c.slot == 0) {
            m.Build(meshMap0, 8);
        } else {
            stage.number = 2;
            MapBuilder none;
            none.Floor(500, 600, 500, 600, 0);
            none.Build(meshMap0, 8);
            m.Build(meshMap1, 8);
            MapBuilder far2;
            far2.Floor(500, 600, 500, 600, 0);
            far2.Build(meshMap2, 8);
        }
        Settle();
        EXPECT_EQ(dragon.onGround, 1);
        // The scaling flattens the quad's y axis away; it is the cross product of the other two.
        Vec3 xAxis = {dragon.shadowWorld._11, dragon.shadowWorld._12, dragon.shadowWorld._13};
        Vec3 zAxis = {dragon.shadowWorld._31, dragon.shadowWorld._32, dragon.shadowWorld._33};
        Vec3 n = Vec3Normalize(Vec3Cross(zAxis, xAxis));
        EXPECT_NEAR(n.x, c.up.x, 1e-4f);
        EXPECT_NEAR(n.y, c.up.y, 1e-4f);
        EXPECT_NEAR(n.z, c.up.z, 1e-4f);
        // The dragon itself stays upright.
        EXPECT_EQ(dragon.bodyWorld._12, 0.0f);
    }
}

TEST_F(MovementTest, ShadowShrinksWithHeight)
{
    FlatMap();
    Settle();
    HoldKeys({GAME_JUMP});
    Steps(38);
    float d = dragon.pos.y + 1; // the ray of frame 39 starts before its rise
    Step();
    EXPECT_FLOAT_EQ(dragon.shadowWorld._11, 1 / (1 + 0.25f * (d - 1)));
    EXPECT_LT(dragon.shadowWorld._11, 0.62f);
    EXPECT_EQ(dragon.shadowWorld._11, dragon.shadowWorld._33);
    EXPECT_NEAR(dragon.shadowWorld._42, 0.005f, 1e-5f); // on the floor, not under the feet
}

} // namespace
