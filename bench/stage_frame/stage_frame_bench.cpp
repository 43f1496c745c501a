// stage_frame_bench.cpp -- one workshop frame on the headless device: update, camera, drawing
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "assets/content_cache.h"
#include "assets/mesh_asset.h"
#include "audio/sound.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_gfx.h"
#include "render/draw_stage.h"
#include "shell/loop.h"
#include "stage/jump.h"
#include "stage/locomotion.h"
#include "stage/setup.h"
#include "stage/stage_frame.h"

static void LoadWholeRunMeshes()
{
    const struct {
        MeshAsset *asset;
        const char *path;
    } meshes[] = {{&meshCandleStand, "XFile/candlestand.x"},
                  {&meshDoor, "XFile/door.x"},
                  {&meshRope, "XFile/rope.x"},
                  {&meshBody, "XFile/doragon_body.x"},
                  {&meshHead, "XFile/doragon_head.x"},
                  {&meshTail, "XFile/doragon_tail.x"},
                  {&meshLFoot, "XFile/doragon_Lfoot.x"},
                  {&meshRFoot, "XFile/doragon_Rfoot.x"},
                  {&meshLHand, "XFile/doragon_Lhand.x"},
                  {&meshRHand, "XFile/doragon_Rhand.x"},
                  {&meshLWing, "XFile/doragon_Lwing.x"},
                  {&meshRWing, "XFile/doragon_Rwing.x"},
                  {&meshJaw, "XFile/doragon_jaw.x"}};
    for (auto &m : meshes)
        LoadMesh(*m.asset, m.path);
    CloneForProbe(meshDoor);
}

static void BM_WorkshopFrame(benchmark::State &state)
{
    if (chdir(QM_GAME_DIR) != 0) {
        state.SkipWithError("no game folder");
        return;
    }
    device = CreateHeadlessDevice();
    SoundStartup(HeadlessSoundOpen);
    LoadWholeRunMeshes();
    dragon.walkDivisor = 5.2f; // as the Enter on the title leaves them
    dragon.jumpPower = 0.6f;
    StartStage1();
    LoadStage3();
    scenes.fadeAlpha = 0;
    for (auto _ : state) {
        StageFrame();
        SoundLogClear();
    }
    if (stage.number != 3)
        state.SkipWithError("left the workshop");
}
BENCHMARK(BM_WorkshopFrame)->Repetitions(5)->ReportAggregatesOnly(true);

// The set-up of a stage runs inside a frame: its loads make that frame long.
static void BM_StageLoad(benchmark::State &state)
{
    if (chdir(QM_GAME_DIR) != 0) {
        state.SkipWithError("no game folder");
        return;
    }
    if (!device)
        device = CreateHeadlessDevice();
    void (*const load[])() = {StartStage1, LoadStage2, LoadStage3};
    for (auto _ : state)
        load[state.range(0) - 1]();
}
BENCHMARK(BM_StageLoad)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);

// The same with the stage files read ahead, as the game does from start-up on: what
// the frame that changes stages costs in the game.
static void BM_StageLoadReadAhead(benchmark::State &state)
{
    if (chdir(QM_GAME_DIR) != 0) {
        state.SkipWithError("no game folder");
        return;
    }
    if (!device)
        device = CreateHeadlessDevice();
    static const char *const files[] = {
        "XFile/map1-00.x", "XFile/map2-00.x",      "XFile/map2-01.x", "XFile/map2-02.x",
        "XFile/map4-00.x", "XFile/map4-01.x",      "XFile/map4-02.x", "XFile/fallblock.x",
        "XFile/woodbox.x", "XFile/woodbox_burn.x", "XFile/metalbox.x"};
    PrefetchContent(files, int(sizeof files / sizeof files[0]));
    void (*const load[])() = {StartStage1, LoadStage2, LoadStage3};
    load[state.range(0) - 1](); // waits for the reader once
    for (auto _ : state)
        load[state.range(0) - 1]();
}
BENCHMARK(BM_StageLoadReadAhead)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);
