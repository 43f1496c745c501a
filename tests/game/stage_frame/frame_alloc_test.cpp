// frame_alloc_test.cpp -- a warm workshop frame allocates nothing, the player's screens
// over it included
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <unistd.h>

#include "assets/mesh_asset.h"
#include "audio/sound.h"
#include "overlay/overlay.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_gfx.h"
#include "render/particles.h"
#include "shell/input.h"
#include "shell/loop.h"
#include "stage/breath.h"
#include "stage/candles.h"
#include "stage/jump.h"
#include "stage/locomotion.h"
#include "stage/setup.h"
#include "stage/stage_frame.h"
#include "tests/alloc_counter.h"

// Runs the workshop stage with a scripted player and real mesh files, and demands that 300 frames
// make no heap allocation. Setting up and the first 120 frames may allocate, since buffers still
// grow then; only after that is the allocation counter switched on.
TEST(StageFrameAllocation, AWarmWorkshopFrameAllocatesNothing)
{
    // The mesh paths below are relative to the game folder.
    ASSERT_EQ(chdir(QM_GAME_DIR), 0);
    device = CreateHeadlessDevice();
    SoundStartup(HeadlessSoundOpen);
    const char *const files[] = {"candlestand",   "door",          "rope",          "doragon_body",
                                 "doragon_head",  "doragon_tail",  "doragon_Lfoot", "doragon_Rfoot",
                                 "doragon_Lhand", "doragon_Rhand", "doragon_Lwing", "doragon_Rwing",
                                 "doragon_jaw"};
    MeshAsset *const assets[] = {&meshCandleStand, &meshDoor,  &meshRope,  &meshBody,  &meshHead,
                                 &meshTail,        &meshLFoot, &meshRFoot, &meshLHand, &meshRHand,
                                 &meshLWing,       &meshRWing, &meshJaw};
    for (int i = 0; i < 13; i++)
        LoadMesh(*assets[i], (std::string("XFile/") + files[i] + ".x").c_str());
    CloneForProbe(meshDoor);
    dragon.walkDivisor = 5.2f;
    dragon.jumpPower = 0.6f;
    StartStage1();
    LoadStage3();
    candles[0].lit = candles[1].lit = 1;      // flames, lights, crackles and the door all run
    ASSERT_TRUE(OverlayStartUp(true, false)); // the stage's card and the candles drawn over it

    // Walking (the wall probes), breathing (particles, sounds), turning and jumping.
    const uint16_t up = 1 << 3, left = 1 << 2, a = 1 << 6, x = 1 << 10, z = 1 << 11;
    // The runs add up to 520 frames, enough for the 420 played here. The first five fill the 120
    // warm-up frames, so the counted ones fall within the last run.
    InputPlayRuns({{40, up}, {30, z}, {20, (uint16_t)(up | left)}, {10, x}, {20, a}, {400, z}});
    auto frame = [] {
        InputBeginFrame();
        StageFrame();
        SoundLogJson();
        // The log is emptied every frame, so it can't keep growing during the count.
        SoundLogClear();
        SoundFramePresented();
    };
    for (int f = 0; f < 120; f++)
        frame();
    allocations = 0;
    countAllocations = true;
    for (int f = 0; f < 300; f++)
        frame();
    // Switched off before closing down and before the checks, whose own allocations must not
    // count.
    countAllocations = false;
    InputClose();
    OverlayShutDown();
    // Shows that the door did not move the player on, so every counted frame was a workshop frame.
    EXPECT_EQ(stage.number, 3);
    EXPECT_EQ(allocations, 0);
}
