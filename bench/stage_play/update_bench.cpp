// update_bench.cpp -- the stage update alone in the workshop, walking: every wall probe cast
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "assets/mesh_asset.h"
#include "audio/sound.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_gfx.h"
#include "shell/input.h"
#include "shell/loop.h"
#include "stage/jump.h"
#include "stage/locomotion.h"
#include "stage/setup.h"
#include "stage/update.h"

static void BM_WorkshopUpdateWalking(benchmark::State &state)
{
    if (chdir(QM_GAME_DIR) != 0) {
        state.SkipWithError("no game folder");
        return;
    }
    device = CreateHeadlessDevice();
    SoundStartup(HeadlessSoundOpen);
    LoadMesh(meshCandleStand, "XFile/candlestand.x");
    LoadMesh(meshDoor, "XFile/door.x");
    CloneForProbe(meshDoor);
    LoadMesh(meshRope, "XFile/rope.x");
    dragon.walkDivisor = 5.2f; // as the Enter on the title leaves them
    dragon.jumpPower = 0.6f;
    StartStage1();
    LoadStage3();
    // Up and Left held for ever: the dragon walks and turns, so all five wall groups
    // (67 probes in the workshop) run in every update.
    uint16_t keys = (1u << GAME_WALK_UP) | (1u << GAME_WALK_LEFT);
    InputPlayRuns({{1L << 40, keys}});
    for (auto _ : state) {
        InputBeginFrame();
        UpdateStage();
        SoundLogClear();
    }
    if (dragon.walkSpeed <= 0)
        state.SkipWithError("the dragon did not walk");
}
BENCHMARK(BM_WorkshopUpdateWalking)->Repetitions(5)->ReportAggregatesOnly(true);
