// world_test.cpp -- fire breath, candles, the door and the falling blocks, played frame by frame
#include <cmath>
#include <gtest/gtest.h>

#include "harness.h"
#include "render/particles.h"
#include "stage/animate.h"
#include "stage/breath.h"
#include "stage/candles.h"
#include "stage/door.h"
#include "stage/falling.h"
#include "stage/jump.h"
#include "stage/locomotion.h"
#include "stage/particle_sets.h"
#include "stage/setup.h"

namespace {

// Shapes at the sizes the content gives them: a candle stand 1 wide and 5 tall and a
// rope segment in world units; boxes 4 wide and the block 5 wide at scale 8.
void BuildProps()
{
    MapBuilder floor;
    floor.Floor(-200, 200, -200, 200, 0);
    floor.Build(meshMap0, 8);
    MapBuilder stand;
    stand.Box({-0.5f, 0, -0.5f}, {0.5f, 5, 0.5f});
    stand.Build(meshCandleStand, 1);
    MapBuilder rope;
    rope.Box({-0.4f, 0, -0.4f}, {0.4f, 5, 0.4f});
    rope.Build(meshRope, 1);
    MapBuilder box;
    box.Box({-2, 0, -2}, {2, 4, 2});
    box.Build(meshWoodBox, 8);
    box.Build(meshMetalBox, 8);
    MapBuilder block;
    block.Box({-2.5f, 0, -2.5f}, {2.5f, 5, 2.5f});
    block.Build(meshFallBlock, 8);
}

// Stage 3 with its upper maps far away, so that only the props matter.
void Stage3()
{
    stageNo = 3;
    MapBuilder far;
    far.Floor(600, 620, 600, 620, 0);
    far.Build(meshMap1, 8);
    far.Build(meshMap2, 8);
}

struct WorldTest : ::testing::Test {
    void SetUp() override
    {
        ResetStage({0, 0, 0});
        BuildProps();
        Settle();
    }
    void TearDown() override { ReleaseFixtures(); }
};

int FireParticles()
{
    int n = 0;
    for (int i = 0; i < 16; i++)
        n += fireAlive[i];
    return n;
}

// Whether light `index` was on (or off) after that frame.
bool LightEnabledIn(int frame, int index, bool enable)
{
    for (const LightState &l : lightStates)
        if (l.frame == frame)
            return l.enabled[index] == enable;
    return false;
}

TEST_F(WorldTest, BreathWindsUpForTwentyFramesBeforeFireComesOut)
{
    int start = frameNo;
    HoldKeys({GAME_FIRE});
    for (int k = 1; k <= 19; k++) {
        Step();
        EXPECT_FLOAT_EQ(breathPose, 1.5f * k);
    }
    EXPECT_EQ(FireParticles(), 0);
    Step(); // frame 20: full pose, the ray runs but nothing is spawned yet
    Mat4 bowed = bodyWorld;
    EXPECT_EQ(breathPose, 30.0f);
    EXPECT_EQ(FireParticles(), 0);
    EXPECT_EQ(breathing, 1);
    Step(); // frame 21: the first particle, its sound and the light at the mouth
    EXPECT_EQ(fireAlive[0], 1);
    EXPECT_TRUE(fireDir[0] == facingDir);
    EXPECT_EQ(CountPlays(sndFire[0]), 1);
    Vec3 mouth = MatrixGetTranslation(MatrixTranslation(0, 3, 3) * bowed);
    ASSERT_EQ(lightStates.back().frame, start + 21);
    EXPECT_TRUE(lightStates.back().position[2] == mouth); // the mouth of the body as last posed
    EXPECT_TRUE(LightEnabledIn(start + 21, 2, true));
    EXPECT_FALSE(LightEnabledIn(start + 20, 2, true));

    // Letting go for one frame drops the pose to 28 and switches the light off.
    ReleaseKeys();
    Step();
    EXPECT_EQ(breathPose, 28.0f);
    EXPECT_TRUE(LightEnabledIn(frameNo, 2, false));
    HoldKeys({GAME_FIRE});
    int before = FireParticles();
    Steps(2); // 29.5, then 30 again: no fire yet
    EXPECT_EQ(breathPose, 30.0f);
    EXPECT_EQ(FireParticles(), before);
    Step();
    EXPECT_EQ(FireParticles(), before + 1);
}

TEST_F(WorldTest, NoBreathInTheAir)
{
    HoldKeys({GAME_JUMP});
    Step();
    HoldKeys({GAME_JUMP, GAME_FIRE});
    Steps(30);
    EXPECT_EQ(breathing, 0);
    EXPECT_EQ(breathPose, 0.0f);
    EXPECT_TRUE(LightEnabledIn(frameNo, 2, false));
}

TEST_F(WorldTest, BreathingDragonTurnsButDoesNotWalk)
{
    HoldKeys({GAME_FIRE});
    Steps(5);
    Vec3 at = dragonPos;
    HoldKeys({GAME_FIRE, GAME_WALK_RIGHT});
    Steps(10);
    EXPECT_EQ(dragonPos.x, at.x);
    EXPECT_EQ(dragonPos.z, at.z);
    EXPECT_GT(dragonHeading, 60.0f);
    EXPECT_EQ(legSwing, 0); // limbs still while breathing
}

struct AimCase {
    const char *name;
    Vec3 candle1, candle2;
    bool arrowHeld;
    float finalHeading;
};

TEST_F(WorldTest, AimTurnsAtMostFiveDegreesTowardTheNearestTarget)
{
    auto at = [](float deg, float dist) {
        return Vec3{dist * std::sin(deg * kDegToRad), 0, dist * std::cos(deg * kDegToRad)};
    };
    const AimCase cases[] = {
        {"60 degrees right", at(60, 6), {-500, 0, 500}, false, 60},
        {"40 degrees left", at(-40, 6), {-500, 0, 500}, false, -40},
        {"70 degrees off is too wide", at(71, 6), {-500, 0, 500}, false, 0},
        {"9 away is too far", at(30, 9.01f), {-500, 0, 500}, false, 0},
        // The nearer candidate is out of the angle: the other one does not count.
        {"only the nearest counts", at(80, 4), at(20, 6), false, 0},
        {"an arrow key stops the aim", at(30, 6), {-500, 0, 500}, true, 0},
    };
    for (const AimCase &c : cases) {
        SCOPED_TRACE(c.name);
        ResetStage({0, 0, 0});
        BuildProps();
        Settle();
        candle1Matrix = MatrixTranslation(c.candle1);
        candle2Matrix = MatrixTranslation(c.candle2);
        HoldKeys({GAME_FIRE});
        float prev = dragonHeading;
        for (int k = 0; k < 30; k++) {
            if (c.arrowHeld && k == 0)
                HoldKeys({GAME_FIRE, GAME_WALK_DOWN});
            Step();
            if (!c.arrowHeld) {
                EXPECT_LE(std::fabs(dragonHeading - prev), 5.0f + 1e-4f);
            }
            prev = dragonHeading;
            if (c.arrowHeld)
                break;
        }
        if (c.arrowHeld) {
            // Down turns the body away from the candle by the walking turn, not the aim.
            EXPECT_FLOAT_EQ(dragonHeading, 7.0f);
            continue;
        }
        // Near 1 the dot product is too coarse for an exact stop: it settles within a hair.
        EXPECT_NEAR(dragonHeading, c.finalHeading, 0.1f);
    }
}

TEST_F(WorldTest, AimSeeksBoxesAndTheRopeOnlyInStage3WhileTheyLast)
{
    struct Case {
        const char *name;
        int stage;
        bool rope; // the target is the rope (else wooden box 0)
        bool gone; // burnt already
        bool turns;
    };
    const Case cases[] = {
        {"box in stage 3", 3, false, false, true}, {"box in stage 2", 2, false, false, false},
        {"burnt box", 3, false, true, false},      {"rope in stage 3", 3, true, false, true},
        {"burnt rope", 3, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetStage({0, 0, 0});
        BuildProps();
        Settle();
        stageNo = c.stage;
        MapBuilder far;
        far.Floor(600, 610, 600, 610, 0);
        far.Build(meshMap1, 8);
        far.Build(meshMap2, 8);
        Vec3 at = {3, 0, 5.196f}; // 30 degrees right, 6 away
        if (c.rope) {
            ropeWorld[0] = MatrixTranslation(at.x + 0.3f, 0, at.z + 0.5f); // its aim point
            ropeBurnt = c.gone;
        } else {
            woodBoxPos[0] = at;
            woodBoxGone[0] = c.gone;
        }
        HoldKeys({GAME_FIRE});
        Step();
        EXPECT_FLOAT_EQ(dragonHeading, c.turns ? 5.0f : 0.0f);
    }
}

TEST_F(WorldTest, CandleLitByTheRayOpensTheDoorInThatFrame)
{
    candle1Lit = 1;                             // stage 1: the first one burns
    candle2Matrix = MatrixTranslation(0, 0, 6); // straight ahead, within 8
    doorPos = {0, 0, 41.1f};
    int start = frameNo;
    HoldKeys({GAME_FIRE});
    Steps(19);
    EXPECT_EQ(candle2Lit, 0);
    EXPECT_EQ(doorTimer, 0);
    Step(); // frame 20: the first frame in full pose
    EXPECT_EQ(candle2Lit, 1);
    EXPECT_EQ(doorTimer, 1);
    EXPECT_FLOAT_EQ(doorPos.y, 0.025f);
    EXPECT_EQ(CountPlays(sndDoor1), 1);
    ReleaseKeys();

    int stopFrame = 0;
    for (int k = 0; k < 400; k++) {
        Step();
        if (CountPlays(sndDoor2) == 1 && !stopFrame)
            stopFrame = frameNo;
    }
    EXPECT_EQ(stopFrame, start + 20 + 316); // one frame after the last of 316 steps
    EXPECT_EQ(CountPlays(sndDoor1), 1);
    EXPECT_EQ(CountPlays(sndDoor2), 1);
    EXPECT_NEAR(doorPos.y, 7.9f, 1e-3f);
    EXPECT_EQ(doorPos.x, 0.0f); // the shake ends where it began
    EXPECT_EQ(doorShakeCount, 0);
    EXPECT_EQ(doorShakeStep, 0.05f);
    // Both door sounds are placed at the door first.
    for (size_t i = 1; i < soundCalls.size(); i++)
        if (soundCalls[i].op == "Play" && soundCalls[i].slot == &sndDoor2) {
            EXPECT_EQ(soundCalls[i - 1].op, "SetPosition");
            EXPECT_NEAR(soundCalls[i - 1].pos.y, 7.9f, 1e-3f);
        }
}

TEST_F(WorldTest, BurningRayStartsBeforeTheGroundLiftsTheDragon)
{
    // Standing, the dragon sinks 0.012 each frame and the ground puts it back; the ray
    // starts 1 above the sunken feet, so a stand raised to 0.994 is passed below.
    struct Case {
        float standBase;
        int lit;
    };
    const Case cases[] = {{0.994f, 0}, {0.98f, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.standBase);
        ResetStage({0, 0, 0});
        BuildProps();
        Settle();
        candle2Matrix = MatrixTranslation(0, c.standBase, 5);
        HoldKeys({GAME_FIRE});
        Steps(25);
        EXPECT_EQ(candle2Lit, c.lit);
    }
}

TEST_F(WorldTest, DoorWaitsForBothCandles)
{
    struct Case {
        int lit1, lit2;
        bool opens;
    };
    const Case cases[] = {{1, 0, false}, {0, 1, false}, {0, 0, false}, {1, 1, true}};
    for (const Case &c : cases) {
        ResetStage({0, 0, 0});
        BuildProps();
        candle1Lit = c.lit1;
        candle2Lit = c.lit2;
        Steps(5);
        EXPECT_EQ(doorTimer, c.opens ? 5 : 0);
        EXPECT_EQ(CountPlays(sndDoor1), c.opens ? 1 : 0);
    }
}

TEST_F(WorldTest, WoodBoxBurnsAwayAndItsStackFalls)
{
    Stage3();
    // Stack 0 straight ahead, its wooden box 4 in front of the dragon's nose.
    woodBoxPos[0] = {0, 0, 6};
    woodBoxWorld[0] = MatrixScaling(8, 8, 8) * MatrixTranslation(woodBoxPos[0]);
    for (int j = 0; j < 2; j++) {
        metalBoxPos[j] = {0, 4.0f + 4 * j, 6};
        metalBoxWorld[j] = MatrixScaling(8, 8, 8) * MatrixTranslation(metalBoxPos[j]);
    }
    Vec3 otherStack = metalBoxPos[2];
    HoldKeys({GAME_FIRE});
    Steps(20);
    EXPECT_EQ(woodBoxRemain[0], 99); // the ray burns from the first full-pose frame
    Steps(98);
    EXPECT_EQ(woodBoxRemain[0], 1);
    EXPECT_EQ(woodBoxGone[0], 0);
    Step();
    EXPECT_EQ(woodBoxRemain[0], 0);
    EXPECT_EQ(woodBoxGone[0], 1);
    // The stack falls from this very frame, both boxes together.
    EXPECT_FLOAT_EQ(metalBoxPos[0].y, 4 - 0.02f);
    EXPECT_FLOAT_EQ(metalBoxPos[1].y, 8 - 0.02f);
    Steps(18); // frame 19 of the fall: not down yet
    EXPECT_GT(metalBoxPos[0].y, 0.0f);
    Step(); // frame 20: at rest
    EXPECT_EQ(metalBoxPos[0].y, 0.0f);
    EXPECT_EQ(metalBoxPos[1].y, 4.0f);
    Steps(30);
    EXPECT_EQ(metalBoxPos[0].y, 0.0f);
    EXPECT_EQ(metalBoxPos[1].y, 4.0f);
    EXPECT_EQ(woodBoxRemain[0], 0);            // a burnt box is no longer hit
    EXPECT_TRUE(metalBoxPos[2] == otherStack); // the other stacks stay
    EXPECT_EQ(woodBoxGone[1], 0);
}

TEST_F(WorldTest, BurntRopeDropsTheBlockWithOneThud)
{
    Stage3();
    ropeWorld[0] = MatrixTranslation(0, 0, 5);
    fallBlockPos = {-34, 17, 2};
    HoldKeys({GAME_FIRE});
    Steps(19);
    EXPECT_EQ(ropeBurnt, 0);
    Step();
    EXPECT_EQ(ropeBurnt, 1);
    EXPECT_FLOAT_EQ(fallBlockPos.y, 17 - 0.02f); // falling from this frame
    ReleaseKeys();
    int landed = 1;
    while (fallBlockPos.y > 0 && landed < 100) {
        Step();
        landed++;
    }
    EXPECT_EQ(landed, 41);
    Steps(60);
    EXPECT_EQ(CountPlays(sndBfall), 1);
    EXPECT_EQ(fallBlockPos.y, 0.0f);
    Mat4 world = MatrixScaling(8, 8, 8) * MatrixTranslation(fallBlockPos);
    EXPECT_EQ(fallBlockWorld._42, world._42);
}

TEST_F(WorldTest, FallingBlocksRestOnlyInStage3)
{
    woodBoxGone[0] = 1;
    ropeBurnt = 1;
    metalBoxPos[0] = {0, 4, 100};
    fallBlockPos = {-34, 17, 2};
    Steps(30); // stage 1
    EXPECT_EQ(metalBoxPos[0].y, 4.0f);
    EXPECT_EQ(fallBlockPos.y, 17.0f);
}

TEST_F(WorldTest, AtMostTenFireSoundsOnTheLowestFreeBuffer)
{
    breathPose = 30;
    HoldKeys({GAME_FIRE});
    // Particles freed each frame, as if each had lived out its life: every frame spawns into slot
    // 0.
    for (int k = 0; k < 12; k++) {
        for (int i = 0; i < 16; i++)
            fireAlive[i] = 0;
        Step();
    }
    for (int j = 0; j < 10; j++)
        EXPECT_EQ(CountPlays(sndFire[j]), 1) << j;
    int total = 0;
    for (int j = 0; j < 10; j++)
        total += CountPlays(sndFire[j]);
    EXPECT_EQ(total, 10); // the 11th and 12th found every buffer playing

    SetPlaying(sndFire[6], false);
    SetPlaying(sndFire[3], false);
    fireAlive[0] = 0;
    Step();
    EXPECT_EQ(CountPlays(sndFire[3]), 2);
    EXPECT_EQ(CountPlays(sndFire[6]), 1);

    // A particle in any other slot starts no sound; with all 16 taken none is spawned.
    SetPlaying(sndFire[6], false);
    for (int k = 0; k < 20; k++)
        Step();
    EXPECT_EQ(FireParticles(), 16);
    EXPECT_EQ(CountPlays(sndFire[6]), 1);
    EXPECT_TRUE(LightEnabledIn(frameNo, 2, true)); // the light burns on regardless
}

TEST_F(WorldTest, CandleFlamesFillTheLowestSlotsOnePerFrame)
{
    candle1Matrix = MatrixTranslation(12, 0, 35);
    Steps(5);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(flame1Alive[i], i < 8 ? 1 : 0) << i; // Settle took three
    EXPECT_TRUE(MatrixGetTranslation(flame1Base[7]) == (Vec3{12, 5, 35}));
    EXPECT_TRUE(flame1Rise[7] == (Vec3{0, 1, 0}));
    Steps(20);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(flame2Alive[i], 1);
}

TEST_F(WorldTest, BurningCandlesCrackleOnTheirOwnBuffersRestartedWhenDone)
{
    candle1Matrix = MatrixTranslation(12, 0, 35);
    candle2Matrix = MatrixTranslation(-12, 0, 35);
    candle1Lit = 1;
    Step();
    EXPECT_EQ(CountPlays(sndFire1A), 1);
    EXPECT_EQ(CountPlays(sndFire1B), 0);
    Steps(5);
    EXPECT_EQ(CountPlays(sndFire1A), 1); // still playing: not restarted
    SetPlaying(sndFire1A, false);
    Step();
    EXPECT_EQ(CountPlays(sndFire1A), 2);
    candle2Lit = 1;
    Step();
    EXPECT_EQ(CountPlays(sndFire1B), 1);
    for (const SoundCall &c : soundCalls) {
        if (c.op == "SetPosition" && c.slot == &sndFire1B) {
            EXPECT_TRUE(c.pos == (Vec3{-12, 0, 35}));
        }
    }
}

TEST_F(WorldTest, MusicRestartsInTheFrameAfterItEnds)
{
    Step();
    EXPECT_EQ(CountPlays(sndBgm), 0);
    SetPlaying(sndBgm, false);
    Step();
    EXPECT_EQ(CountPlays(sndBgm), 1);
}

} // namespace
