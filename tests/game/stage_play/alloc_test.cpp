// alloc_test.cpp -- the stage update allocates nothing, whatever the dragon does
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

#include "harness.h"
#include "stage/candles.h"
#include "stage/setup.h"
#include "stage/workshop.h"
#include "tests/alloc_counter.h"

// Runs walking, jumping, standing and fire breathing in turn while allocations are counted, with
// mechanisms set up so that their code has something to work on.
TEST(StageUpdate, AllocatesNothingPerFrame)
{
    ResetStage({0, 0, 0});
    stage.number = 3; // every probe and every mechanism in play
    MapBuilder floor;
    floor.Floor(-100, 100, -100, 100, 0);
    floor.WallZ(30, -100, 100, 0, 16);
    floor.Build(meshMap0, 8);
    floor.Build(meshMap1, 8);
    floor.Build(meshMap2, 8);
    MapBuilder box;
    box.Box({-2, 0, -2}, {2, 4, 2});
    for (MeshAsset *a :
         {&meshDoor, &meshFallBlock, &meshMetalBox, &meshWoodBox, &meshCandleStand, &meshRope})
        box.Build(*a, 8);
    workshop.woodBoxWorld[0] = MatrixScaling(8, 8, 8) * MatrixTranslation(0, 0, 8);
    workshop.ropeBurnt = 1;
    workshop.woodBoxGone[1] = 1;
    candles[0].lit = candles[1].lit = 1;
    // Room is reserved up front so that these vectors do not grow, and so allocate, during the 210
    // counted frames.
    soundCalls.reserve(100000); // the harness's own records
    lightStates.reserve(100000);
    // One frame runs uncounted, so work done just on the first frame stays out of the result.
    Step();

    allocations = 0;
    countAllocations = true;
    HoldKeys({GAME_WALK_UP, GAME_WALK_LEFT, GAME_CAMERA_LEFT});
    Steps(60);
    HoldKeys({GAME_JUMP, GAME_TILT_UP});
    Steps(60);
    ReleaseKeys();
    Steps(30);
    HoldKeys({GAME_FIRE});
    Steps(60);
    countAllocations = false;
    EXPECT_EQ(allocations, 0);
    // Guards against an empty pass: a run that did nothing would also allocate nothing.
    EXPECT_GT(soundCalls.size(), 0u);
}
