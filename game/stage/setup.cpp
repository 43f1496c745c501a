// setup.cpp -- stage set-ups, placements and the transitions between stages
#include "stage/setup.h"

#include "assets/mesh_asset.h"
#include "audio/sound.h"
#include "platform/gfx.h"
#include "shell/scene.h"
#include "stage/candles.h"
#include "stage/door.h"
#include "stage/lights.h"
#include "stage/locomotion.h"
#include "stage/stage_frame.h"
#include "stage/workshop.h"

StageState stage;

// Metal boxes 2k and 2k + 1 stand on wood box k.
static const Vec3 kWoodBoxPos[3] = {{34, 0, -22}, {38, 0, -22}, {36, 0, -8}};
static const Vec3 kMetalBoxPos[6] = {{34, 4, -22}, {34, 8, -22}, {38, 4, -22},
                                     {38, 8, -22}, {36, 4, -8},  {36, 8, -8}};

// The files each stage start loads, every one before anything of the stage changes, so
// that a broken install stops the game before the stage is half set up.
static const MeshFile stage1Meshes[] = {{&meshMap0, "XFile/map1-00.x", true}};
static const MeshFile stage2Meshes[] = {
    {&meshMap0, "XFile/map2-00.x", true},
    {&meshMap1, "XFile/map2-01.x", true},
    {&meshMap2, "XFile/map2-02.x", true},
};
static const MeshFile stage3Meshes[] = {
    {&meshMap0, "XFile/map4-00.x", true},      {&meshMap1, "XFile/map4-01.x", true},
    {&meshMap2, "XFile/map4-02.x", true},      {&meshFallBlock, "XFile/fallblock.x", true},
    {&meshWoodBox, "XFile/woodbox.x", true},   {&meshWoodBoxBurn, "XFile/woodbox_burn.x", false},
    {&meshMetalBox, "XFile/metalbox.x", true},
};
static const char kStageMusic[] = "Sound/StageBGM.wav";

template <int n> static void LoadStageMeshes(const MeshFile (&files)[n])
{
    LoadMeshFiles(files, n);
}

void StageFiles(std::vector<const char *> *files)
{
    for (const MeshFile &m : stage1Meshes)
        files->push_back(m.path);
    for (const MeshFile &m : stage2Meshes)
        files->push_back(m.path);
    for (const MeshFile &m : stage3Meshes)
        files->push_back(m.path);
    files->push_back(kStageMusic);
}

// The dragon at its start; the camera history keeps its headings.
static void PlaceDragon(Vec3 start)
{
    dragon.pos = start;
    for (int i = 0; i < 15; i++) {
        camera.rootHistory[i]._41 = start.x;
        camera.rootHistory[i]._42 = start.y;
        camera.rootHistory[i]._43 = start.z;
    }
}

static void PlaceCandles(Vec3 stand1, Vec3 stand2)
{
    candles[0].stand = MatrixTranslation(stand1);
    candles[1].stand = MatrixTranslation(stand2);
}

// Flames keep their alive flags: one burning at the stage change goes on above the new stand.
static void ResetFlames()
{
    Mat4 lift = MatrixTranslation(0, 5, 0);
    for (int i = 0; i < 16; i++) {
        candles[0].flameFrame[i] = 0;
        candles[1].flameFrame[i] = 0;
        candles[0].flameBase[i] = lift * candles[0].stand;
        candles[1].flameBase[i] = lift * candles[1].stand;
    }
}

// Lights 1 and 3 stay off until the drawing finds their candle burning.
static void DisableCandleLights()
{
    device->LightEnable(1, false);
    device->LightEnable(3, false);
}

static void SetCandleLights()
{
    candles[0].light.Position = MatrixGetTranslation(candles[0].stand) + Vec3{0, 2, 0};
    candles[1].light.Position = MatrixGetTranslation(candles[1].stand) + Vec3{0, 2, 0};
    device->SetLight(1, candles[0].light);
    device->SetLight(3, candles[1].light);
}

// Both stopped, then both rewound: the order the trace of every stage change but the
// third shows (that one rewinds them one after the other).
void RewindCrackles()
{
    Stop(sndFire1A);
    Stop(sndFire1B);
    SetCurrentPosition(sndFire1A, 0);
    SetCurrentPosition(sndFire1B, 0);
}

void KeepStageMusic()
{
    KeepSound(kStageMusic);
}

static void SwitchMusic(const char *path)
{
    StopAndRewind(sndBgm);
    LoadSound(sndBgm, path);
    Play(sndBgm);
}

static void ResetHeading()
{
    dragon.heading = 0;
    dragon.headingMatrix = MatrixRotationY(0);
}

static void ResetView()
{
    camera.pitch = 30;
    camera.yaw = 0;
}

void StartStage1()
{
    LoopNoteStageLoad();
    LoadStageMeshes(stage1Meshes);

    PlaceDragon({0, 0, -30});
    dragon.headingMatrix = MatrixRotationY(0);
    ResetView();
    dragon.heading = 0;

    candles[0].lit = 1; // the first lesson: one candle already burns
    candles[1].lit = 0;
    DisableCandleLights();
    PlaceCandles({12, 0, 35}, {-12, 0, 35});
    SetCandleLights();
    ResetFlames();

    door.pos = {0, 0, 41.1f};
    door.timer = 0;
    stage.number = 1;
    scenes.current = StageFrame;

    RewindCrackles();
    SwitchMusic(kStageMusic);
    StopAndRewind(sndStart);
}

void LoadStage2()
{
    LoopNoteStageLoad();
    LoadStageMeshes(stage2Meshes);

    PlaceDragon({0, 0, -30});
    ResetHeading();

    candles[0].lit = 0;
    candles[1].lit = 0;
    DisableCandleLights();
    PlaceCandles({-6, 0, 6}, {4, 12, 18});
    ResetFlames();
    SetCandleLights();

    stage.mapWorld[1] = MatrixScaling(8, 8, 8) * MatrixTranslation(0, 0, 0);
    stage.mapWorld[2] = stage.mapWorld[1];
    door.pos = {0, 8, 41.1f};
    door.timer = 0;
    ResetView();
    RewindCrackles();
    stage.number = 2;
}

void LoadStage3()
{
    LoopNoteStageLoad();
    LoadStageMeshes(stage3Meshes); // the burnt wood box is drawn only, never probed

    PlaceDragon({2, 8, -30});
    dragon.heading = 0;
    dragon.headingMatrix = MatrixIdentity();

    candles[0].lit = 0;
    candles[1].lit = 0;
    PlaceCandles({-16, 12, -4}, {12, 0, -8});
    ResetFlames();
    DisableCandleLights();
    SetCandleLights();

    stage.mapWorld[1] = MatrixScaling(8, 8, 8) * MatrixTranslation(0, 0, 0);
    stage.mapWorld[2] = stage.mapWorld[1];

    Mat4 scale8 = MatrixScaling(8, 8, 8);
    for (int k = 0; k < 6; k++) {
        workshop.metalBoxPos[k] = kMetalBoxPos[k];
        workshop.metalBoxWorld[k] = scale8 * MatrixTranslation(workshop.metalBoxPos[k]);
    }
    for (int k = 0; k < 3; k++) {
        workshop.woodBoxPos[k] = kWoodBoxPos[k];
        workshop.woodBoxGone[k] = 0;
        workshop.woodBoxWorld[k] = scale8 * MatrixTranslation(workshop.woodBoxPos[k]);
        workshop.woodBoxRemain[k] = 100;
    }

    // The fixed rope slants up from its anchor on the hall floor.
    Mat4 tilt = MatrixRotationYawPitchRoll(0, -0.6195919f, 0.2007129f);
    Mat4 anchor = MatrixTranslation(-26, 0, 25);
    for (int k = 0; k < 10; k++)
        workshop.ropeWorld[k] = MatrixTranslation(0, 5.0f * k, 0) * tilt * anchor;
    workshop.ropeWorld[10] = MatrixTranslation(-34, 24, 2);
    workshop.ropeWorld[11] = MatrixTranslation(-34, 28, 2);

    workshop.fallBlockPos = {-34, 17, 2};
    workshop.fallBlockWorld = scale8 * MatrixTranslation(workshop.fallBlockPos);
    door.pos = {28, 16, 41.1f};

    workshop.fallBlockSpeed = 0;
    workshop.ropeBurnt = 0;
    door.timer = 0;
    ResetView();

    StopAndRewind(sndFire1A);
    StopAndRewind(sndFire1B);
    stage.number = 3;
}

// Past the door the stage fades out; at full black the next one is set up.
void DoorTest()
{
    if (dragon.pos.z > door.pos.z) {
        if (scenes.fadeAlpha < 255)
            scenes.fadeAlpha += 5;
        if (scenes.fadeAlpha >= 255) {
            scenes.fadeAlpha = 255;
            if (stage.number == 1)
                LoadStage2();
            else if (stage.number == 2)
                LoadStage3();
            else if (stage.number == 3)
                ReturnToTitle();
        }
    } else if (scenes.fadeAlpha > 0) {
        scenes.fadeAlpha -= 5;
        if (scenes.fadeAlpha < 0)
            scenes.fadeAlpha = 0;
    }
}

void ReturnToTitle()
{
    // After stage 3 the crackles are left to play out on the title.
    scenes.current = TitleFrame;
    SwitchMusic(sndBgm.file); // the title's music, the slot's own file
    scenes.escapeLatch = 1;   // an Escape still held must not quit from the title
    scenes.startRequested = 0;
    scenes.fadeAlpha = 0;
}
