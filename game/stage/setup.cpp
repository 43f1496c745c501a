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
#include "stage/particle_sets.h"
#include "stage/stage_frame.h"

int stageNo = 1;
Vec3 doorPos = {0, 0, 50};
Mat4 mapWorld1, mapWorld2;
Mat4 candle1Matrix, candle2Matrix;
Vec3 metalBoxPos[6], woodBoxPos[3];
Mat4 metalBoxWorld[6], woodBoxWorld[3];
int woodBoxRemain[3] = {100, 100, 100};
int woodBoxGone[3];
Mat4 ropeWorld[12];
int ropeBurnt;
Vec3 fallBlockPos;
Mat4 fallBlockWorld;
float fallBlockSpeed;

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
    dragonPos = start;
    for (int i = 0; i < 15; i++) {
        rootHistory[i]._41 = start.x;
        rootHistory[i]._42 = start.y;
        rootHistory[i]._43 = start.z;
    }
}

static void PlaceCandles(Vec3 stand1, Vec3 stand2)
{
    candle1Matrix = MatrixTranslation(stand1);
    candle2Matrix = MatrixTranslation(stand2);
}

// Flames keep their alive flags: one burning at the stage change goes on above the new stand.
static void ResetFlames()
{
    Mat4 lift = MatrixTranslation(0, 5, 0);
    for (int i = 0; i < 16; i++) {
        flame1Frame[i] = 0;
        flame2Frame[i] = 0;
        flame1Base[i] = lift * candle1Matrix;
        flame2Base[i] = lift * candle2Matrix;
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
    candleLight1.Position = MatrixGetTranslation(candle1Matrix) + Vec3{0, 2, 0};
    candleLight2.Position = MatrixGetTranslation(candle2Matrix) + Vec3{0, 2, 0};
    device->SetLight(1, candleLight1);
    device->SetLight(3, candleLight2);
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
    dragonHeading = 0;
    headingMatrix = MatrixRotationY(0);
}

static void ResetView()
{
    viewPitch = 30;
    viewYaw = 0;
}

void StartStage1()
{
    LoopNoteStageLoad();
    LoadStageMeshes(stage1Meshes);

    PlaceDragon({0, 0, -30});
    headingMatrix = MatrixRotationY(0);
    ResetView();
    dragonHeading = 0;

    candle1Lit = 1; // the first lesson: one candle already burns
    candle2Lit = 0;
    DisableCandleLights();
    PlaceCandles({12, 0, 35}, {-12, 0, 35});
    SetCandleLights();
    ResetFlames();

    doorPos = {0, 0, 41.1f};
    doorTimer = 0;
    stageNo = 1;
    currentScene = StageFrame;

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

    candle1Lit = 0;
    candle2Lit = 0;
    DisableCandleLights();
    PlaceCandles({-6, 0, 6}, {4, 12, 18});
    ResetFlames();
    SetCandleLights();

    mapWorld1 = MatrixScaling(8, 8, 8) * MatrixTranslation(0, 0, 0);
    mapWorld2 = mapWorld1;
    doorPos = {0, 8, 41.1f};
    doorTimer = 0;
    ResetView();
    RewindCrackles();
    stageNo = 2;
}

void LoadStage3()
{
    LoopNoteStageLoad();
    LoadStageMeshes(stage3Meshes); // the burnt wood box is drawn only, never probed

    PlaceDragon({2, 8, -30});
    dragonHeading = 0;
    headingMatrix = MatrixIdentity();

    candle1Lit = 0;
    candle2Lit = 0;
    PlaceCandles({-16, 12, -4}, {12, 0, -8});
    ResetFlames();
    DisableCandleLights();
    SetCandleLights();

    mapWorld1 = MatrixScaling(8, 8, 8) * MatrixTranslation(0, 0, 0);
    mapWorld2 = mapWorld1;

    Mat4 scale8 = MatrixScaling(8, 8, 8);
    for (int k = 0; k < 6; k++) {
        metalBoxPos[k] = kMetalBoxPos[k];
        metalBoxWorld[k] = scale8 * MatrixTranslation(metalBoxPos[k]);
    }
    for (int k = 0; k < 3; k++) {
        woodBoxPos[k] = kWoodBoxPos[k];
        woodBoxGone[k] = 0;
        woodBoxWorld[k] = scale8 * MatrixTranslation(woodBoxPos[k]);
        woodBoxRemain[k] = 100;
    }

    // The fixed rope slants up from its anchor on the hall floor.
    Mat4 tilt = MatrixRotationYawPitchRoll(0, -0.6195919f, 0.2007129f);
    Mat4 anchor = MatrixTranslation(-26, 0, 25);
    for (int k = 0; k < 10; k++)
        ropeWorld[k] = MatrixTranslation(0, 5.0f * k, 0) * tilt * anchor;
    ropeWorld[10] = MatrixTranslation(-34, 24, 2);
    ropeWorld[11] = MatrixTranslation(-34, 28, 2);

    fallBlockPos = {-34, 17, 2};
    fallBlockWorld = scale8 * MatrixTranslation(fallBlockPos);
    doorPos = {28, 16, 41.1f};

    fallBlockSpeed = 0;
    ropeBurnt = 0;
    doorTimer = 0;
    ResetView();

    StopAndRewind(sndFire1A);
    StopAndRewind(sndFire1B);
    stageNo = 3;
}

// Past the door the stage fades out; at full black the next one is set up.
void DoorTest()
{
    if (dragonPos.z > doorPos.z) {
        if (fadeAlpha < 255)
            fadeAlpha += 5;
        if (fadeAlpha >= 255) {
            fadeAlpha = 255;
            if (stageNo == 1)
                LoadStage2();
            else if (stageNo == 2)
                LoadStage3();
            else if (stageNo == 3)
                ReturnToTitle();
        }
    } else if (fadeAlpha > 0) {
        fadeAlpha -= 5;
        if (fadeAlpha < 0)
            fadeAlpha = 0;
    }
}

void ReturnToTitle()
{
    // After stage 3 the crackles are left to play out on the title.
    currentScene = TitleFrame;
    SwitchMusic(sndBgm.file); // the title's music, the slot's own file
    escLatch = 1;             // an Escape still held must not quit from the title
    startRequested = 0;
    fadeAlpha = 0;
}
