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
    stage.number = 3;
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
        n += fire.alive[i];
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
        EXPECT_FLOAT_EQ(fire.pose, 1.5f * k);
    }
    EXPECT_EQ(FireParticles(), 0);
    Step(); // frame 20: full pose, the ray runs but nothing is spawned yet
    Mat4 bowed = dragon.bodyWorld;
    EXPECT_EQ(fire.pose, 30.0f);
    EXPECT_EQ(FireParticles(), 0);
    EXPECT_EQ(fire.breathing, 1);
    Step(); // frame 21: the first particle, its sound and the light at the mouth
    EXPECT_EQ(fire.alive[0], 1);
    EXPECT_TRUE(fire.dir[0] == dragon.facing);
    EXPECT_EQ(CountPlays(sndFire[0]), 1);
    Vec3 mouth = MatrixGetTranslation(MatrixTranslation(0, 3, 3) * bowed);
    ASSERT_EQ(lightStates.back().frame, start + 21);
    EXPECT_TRUE(lightStates.back().position[2] == mouth); // the mouth of the body as last posed
    EXPECT_TRUE(LightEnabledIn(start + 21, 2, true));
    EXPECT_FALSE(LightEnabledIn(start + 20, 2, true));

    // Letting go for one frame drops the pose to 28 and switches the light off.
    ReleaseKeys();
    Step();
    EXPECT_EQ(fire.pose, 28.0f);
    EXPECT_TRUE(LightEnabledIn(frameNo, 2, false));
    HoldKeys({GAME_FIRE});
    int before = FireParticles();
    Steps(2); // 29.5, then 30 again: no fire yet
    EXPECT_EQ(fire.pose, 30.0f);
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
    EXPECT_EQ(fire.breathing, 0);
    EXPECT_EQ(fire.pose, 0.0f);
    EXPECT_TRUE(LightEnabledIn(frameNo, 2, false));
}

TEST_F(WorldTest, BreathingDragonTurnsButDoesNotWalk)
{
    HoldKeys({GAME_FIRE});
    Steps(5);
    Vec3 at = dragon.pos;
    HoldKeys({GAME_FIRE, GAME_WALK_RIGHT});
    Steps(10);
    EXPECT_EQ(dragon.pos.x, at.x);
    EXPECT_EQ(dragon.pos.z, at.z);
    EXPECT_GT(dragon.heading, 60.0f);
    EXPECT_EQ(dragon.legSwing, 0); // limbs still while breathing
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
        candles[0].stand = MatrixTranslation(c.candle1);
        candles[1].stand = MatrixTranslation(c.candle2);
        HoldKeys({GAME_FIRE});
        float prev = dragon.heading;
        for (int k = 0; k < 30; k++) {
            if (c.arrowHeld && k == 0)
                HoldKeys({GAME_FIRE, GAME_WALK_DOWN});
            Step();
            if (!c.arrowHeld) {
                EXPECT_LE(std::fabs(dragon.heading - prev), 5.0f + 1e-4f);
            }
            prev = dragon.heading;
            if (c.arrowHeld)
                break;
        }
        if (c.arrowHeld) {
            // Down turns the body away from the candle by the walking turn, not the aim.
            EXPECT_FLOAT_EQ(dragon.heading, 7.0f);
            continue;
        }
        // Near 1 the dot product is too coarse for an exact stop: it settles within a hair.
        EXPECT_NEAR(dragon.heading, c.finalHeading, 0.1f);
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
        stage.number = c.stage;
        MapBuilder far;
        far.Floor(600, 610, 600, 610, 0);
        far.Build(meshMap1, 8);
        far.Build(meshMap2, 8);
        Vec3 at = {3, 0, 5.196f}; // 30 degrees right, 6 away
        if (c.rope) {
            workshop.ropeWorld[0] = MatrixTranslation(at.x + 0.3f, 0, at.z + 0.5f); // its aim point
            workshop.ropeBurnt = c.gone;
        } else {
            workshop.woodBoxPos[0] = at;
            workshop.woodBoxGone[0] = c.gone;
        }
        HoldKeys({GAME_FIRE});
        Step();
        EXPECT_FLOAT_EQ(dragon.heading, c.turns ? 5.0f : 0.0f);
    }
}

TEST_F(WorldTest, CandleLitByTheRayOpensTheDoorInThatFrame)
{
    candles[0].lit = 1;                            // stage 1: the first one burns
    candles[1].stand = MatrixTranslation(0, 0, 6); // straight ahead, within 8
    door.pos = {0, 0, 41.1f};
    int start = frameNo;
    HoldKeys({GAME_FIRE});
    Steps(19);
    EXPECT_EQ(candles[1].lit, 0);
    EXPECT_EQ(door.timer, 0);
    Step(); // frame 20: the first frame in full pose
    EXPECT_EQ(candles[1].lit, 1);
    EXPECT_EQ(door.timer, 1);
    EXPECT_FLOAT_EQ(door.pos.y, 0.025f);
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
    EXPECT_NEAR(door.pos.y, 7.9f, 1e-3f);
    EXPECT_EQ(door.pos.x, 0.0f); // the shake ends where it began
    EXPECT_EQ(door.shakeCount, 0);
    EXPECT_EQ(door.shakeStep, 0.05f);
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
        candles[1].stand = MatrixTranslation(0, c.standBase, 5);
        HoldKeys({GAME_FIRE});
        Steps(25);
        EXPECT_EQ(candles[1].lit, c.lit);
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
        candles[0].lit = c.lit1;
        candles[1].lit = c.lit2;
        Steps(5);
        EXPECT_EQ(door.timer, c.opens ? 5 : 0);
        EXPECT_EQ(CountPlays(sndDoor1), c.opens ? 1 : 0);
    }
}

TEST_F(WorldTest, WoodBoxBurnsAwayAndItsStackFalls)
{
    Stage3();
    // Stack 0 straight ahead, its wooden box 4 in front of the dragon's nose.
    workshop.woodBoxPos[0] = {0, 0, 6};
    workshop.woodBoxWorld[0] = MatrixScaling(8, 8, 8) * MatrixTranslation(workshop.woodBoxPos[0]);
    for (int j = 0; j < 2; j++) {
        workshop.metalBoxPos[j] = {0, 4.0f + 4 * j, 6};
        workshop.metalBoxWorld[j] =
            MatrixScaling(8, 8, 8) * MatrixTranslation(workshop.metalBoxPos[j]);
    }
    Vec3 otherStack = workshop.metalBoxPos[2];
    HoldKeys({GAME_FIRE});
    Steps(20);
    EXPECT_EQ(workshop.woodBoxRemain[0], 99); // the ray burns from the first full-pose frame
    Steps(98);
    EXPECT_EQ(workshop.woodBoxRemain[0], 1);
    EXPECT_EQ(workshop.woodBoxGone[0], 0);
    Step();
    EXPECT_EQ(workshop.woodBoxRemain[0], 0);
    EXPECT_EQ(workshop.woodBoxGone[0], 1);
    // The stack falls from this very frame, both boxes together.
    EXPECT_FLOAT_EQ(workshop.metalBoxPos[0].y, 4 - 0.02f);
    EXPECT_FLOAT_EQ(workshop.metalBoxPos[1].y, 8 - 0.02f);
    Steps(18); // frame 19 of the fall: not down yet
    EXPECT_GT(workshop.metalBoxPos[0].y, 0.0f);
    Step(); // frame 20: at rest
    EXPECT_EQ(workshop.metalBoxPos[0].y, 0.0f);
    EXPECT_EQ(workshop.metalBoxPos[1].y, 4.0f);
    Steps(30);
    EXPECT_EQ(workshop.metalBoxPos[0].y, 0.0f);
    EXPECT_EQ(workshop.metalBoxPos[1].y, 4.0f);
    EXPECT_EQ(workshop.woodBoxRemain[0], 0);            // a burnt box is no longer hit
    EXPECT_TRUE(workshop.metalBoxPos[2] == otherStack); // the other stacks stay
    EXPECT_EQ(workshop.woodBoxGone[1], 0);
}

TEST_F(WorldTest, BurntRopeDropsTheBlockWithOneThud)
{
    Stage3();
    workshop.ropeWorld[0] = MatrixTranslation(0, 0, 5);
    workshop.fallBlockPos = {-34, 17, 2};
    HoldKeys({GAME_FIRE});
    Steps(19);
    EXPECT_EQ(workshop.ropeBurnt, 0);
    Step();
    EXPECT_EQ(workshop.ropeBurnt, 1);
    EXPECT_FLOAT_EQ(workshop.fallBlockPos.y, 17 - 0.02f); // falling from this frame
    ReleaseKeys();
    int landed = 1;
    while (workshop.fallBlockPos.y > 0 && landed < 100) {
        Step();
        landed++;
    }
    EXPECT_EQ(landed, 41);
    Steps(60);
    EXPECT_EQ(CountPlays(sndBfall), 1);
    EXPECT_EQ(workshop.fallBlockPos.y, 0.0f);
    Mat4 world = MatrixScaling(8, 8, 8) * MatrixTranslation(workshop.fallBlockPos);
    EXPECT_EQ(workshop.fallBlockWorld._42, world._42);
}

TEST_F(WorldTest, FallingBlocksRestOnlyInStage3)
{
    workshop.woodBoxGone[0] = 1;
    workshop.ropeBurnt = 1;
    workshop.metalBoxPos[0] = {0, 4, 100};
    workshop.fallBlockPos = {-34, 17, 2};
    Steps(30); // stage 1
    EXPECT_EQ(workshop.metalBoxPos[0].y, 4.0f);
    EXPECT_EQ(workshop.fallBlockPos.y, 17.0f);
}

TEST_F(WorldTest, AtMostTenFireSoundsOnTheLowestFreeBuffer)
{
    fire.pose = 30;
    HoldKeys({GAME_FIRE});
    // Particles freed each frame, as if each had lived out its life: every frame spawns into slot
    // 0.
    for (int k = 0; k < 12; k++) {
        for (int i = 0; i < 16; i++)
            fire.alive[i] = 0;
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
    fire.alive[0] = 0;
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
    candles[0].stand = MatrixTranslation(12, 0, 35);
    Steps(5);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(candles[0].flameAlive[i], i < 8 ? 1 : 0) << i; // Settle took three
    EXPECT_TRUE(MatrixGetTranslation(candles[0].flameBase[7]) == (Vec3{12, 5, 35}));
    EXPECT_TRUE(candles[0].flameRise[7] == (Vec3{0, 1, 0}));
    Steps(20);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(candles[1].flameAlive[i], 1);
}

TEST_F(WorldTest, BurningCandlesCrackleOnTheirOwnBuffersRestartedWhenDone)
{
    candles[0].stand = MatrixTranslation(12, 0, 35);
    candles[1].stand = MatrixTranslation(-12, 0, 35);
    candles[0].lit = 1;
    Step();
    EXPECT_EQ(CountPlays(sndFire1A), 1);
    EXPECT_EQ(CountPlays(sndFire1B), 0);
    Steps(5);
    EXPECT_EQ(CountPlays(sndFire1A), 1); // still playing: not restarted
    SetPlaying(sndFire1A, false);
    Step();
    EXPECT_EQ(CountPlays(sndFire1A), 2);
    candles[1].lit = 1;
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
