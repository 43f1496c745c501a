// startup.cpp -- start-up and shutdown, and the objects they create for the whole run
#include "shell/startup.h"

#include <cstdio>
#include <string>

#include "assets/content_cache.h"
#include "assets/mesh_asset.h"
#include "assets/texture.h"
#include "audio/sound.h"
#include "overlay/overlay.h"
#include "platform/backends.h"
#include "platform/system.h"
#include "platform/window.h"
#include "shell/input.h"
#include "shell/loop.h"
#include "shell/options.h"
#include "shell/settings.h"
#include "shell/trace.h"
#include "stage/animate.h"
#include "stage/locomotion.h"
#include "stage/setup.h"
#include "stage/stage_frame.h"
#include "title/title.h"

Device *device;
Window *window;

Texture *texFire2, *texFire, *texFade, *texPushEnter, *texShade, *texTitle;
Light candleLight1, fireLight, candleLight2;

static const char promptCaption[] = "ウインドウモード選択";
static const char promptText[] = "フルスクリーンで起動しますか？";
static const char deviceErrorText[] =
    "DirectX9が初期化できません。\n未対応のパソコンと思われます。";

// Every file the game reads in a whole run, stages included, so that a broken
// install is reported at once and not in the middle of stage 3.
static const char *const contentFiles[] = {
    "Texture/fire2.bmp",      "Texture/fire.bmp",      "Texture/fade.bmp",
    "Texture/PUSH ENTER.png", "Texture/shade.bmp",     "Texture/title.png",
    "XFile/candlestand.x",    "XFile/door.x",          "XFile/rope.x",
    "XFile/doragon_body.x",   "XFile/doragon_head.x",  "XFile/doragon_tail.x",
    "XFile/doragon_Lfoot.x",  "XFile/doragon_Rfoot.x", "XFile/doragon_Lhand.x",
    "XFile/doragon_Rhand.x",  "XFile/doragon_Lwing.x", "XFile/doragon_Rwing.x",
    "XFile/doragon_jaw.x",    "XFile/map1-00.x",       "XFile/map2-00.x",
    "XFile/map2-01.x",        "XFile/map2-02.x",       "XFile/map4-00.x",
    "XFile/map4-01.x",        "XFile/map4-02.x",       "XFile/fallblock.x",
    "XFile/woodbox.x",        "XFile/woodbox_burn.x",  "XFile/metalbox.x",
    "Sound/TitleBGM.wav",     "Sound/StageBGM.wav",    "Sound/Start.wav",
    "Sound/fire1.wav",        "Sound/Walk1.wav",       "Sound/Walk2.wav",
    "Sound/Door1.wav",        "Sound/Door2.wav",       "Sound/bfall.wav",
    "Sound/jump01.wav",       "Sound/fire.wav",        "Texture/font.png",
    "Texture/font.txt",
};

// Empty when everything is there; otherwise one message naming every missing file.
static std::string MissingContent()
{
    std::string missing;
    int count = 0;
    for (const char *path : contentFiles) {
        if (!FileReadable(path)) {
            missing += std::string("\n  ") + path;
            count++;
        }
    }
    if (!count)
        return missing;
    return "The game's content is incomplete: " + std::to_string(count) +
           (count == 1 ? " file is" : " files are") +
           " missing or unreadable (the game runs from its game folder, beside XFile/, "
           "Texture/ and Sound/):" +
           missing;
}

static void ReleaseAll()
{
    InputClose();
    TraceClose();

    MeshAsset *meshes[] = {&meshMap0,      &meshCandleStand, &meshDoor,    &meshMap1,
                           &meshMap2,      &meshRope,        &meshWoodBox, &meshMetalBox,
                           &meshFallBlock, &meshWoodBoxBurn, &meshBody,    &meshHead,
                           &meshTail,      &meshLFoot,       &meshRFoot,   &meshLHand,
                           &meshRHand,     &meshLWing,       &meshRWing,   &meshJaw};
    for (MeshAsset *m : meshes)
        ReleaseMesh(*m);

    SettingsSave(); // what the player changed and has not been written yet
    OverlayShutDown();
    Texture **textures[] = {&texFire2, &texFire, &texFade, &texPushEnter, &texShade, &texTitle};
    for (Texture **t : textures) {
        if (*t && device)
            device->ReleaseTexture(*t);
        *t = nullptr;
    }

    SoundSlot *slots[] = {&sndBgm, &sndStart, &sndJump, &sndFire1A, &sndFire1B};
    for (SoundSlot *s : slots)
        ReleaseSound(*s);
    for (SoundSlot &s : sndFire)
        ReleaseSound(s);
    SoundSlot *rest[] = {&sndWalk1, &sndWalk2, &sndDoor1, &sndDoor2, &sndBfall};
    for (SoundSlot *s : rest)
        ReleaseSound(*s);
    SoundShutdown();

    delete device;
    device = nullptr;
    window->Destroy();
}

// A fatal content error after the window exists: the box, then nothing left open.
static void FatalRelease(const char *text)
{
    CatchInterrupts(false); // a kill must still work while the box waits
    window->ShowError("ERROR", text);
    InputClose();
    TraceClose();
    SoundShutdown();
    window->Destroy();
}

static void SetDeviceStates()
{
    device->SetRenderState(RS_ZENABLE, 1);
    device->SetRenderState(RS_ZWRITEENABLE, 1);
    device->SetRenderState(RS_ALPHABLENDENABLE, 1);
    device->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    device->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    device->SetRenderState(RS_CULLMODE, CULL_CW);
    device->SetRenderState(RS_DIFFUSEMATERIALSOURCE, MCS_MATERIAL);
    device->SetRenderState(RS_SPECULARENABLE, 1); // before the first SetLight
    device->SetRenderState(RS_LIGHTING, 1);
    device->SetRenderState(RS_AMBIENT, 0x00606060);
}

static Light CandleLight(const Mat4 &candle)
{
    Light l = {};
    l.Type = LIGHT_POINT;
    l.Diffuse = {0.8f, 0.2f, 0, 0};
    l.Specular = {0.5f, 0.5f, 0.5f, 0};
    l.Position = MatrixGetTranslation(candle) + Vec3{0, 2, 0};
    l.Range = 30;
    l.Attenuation1 = 0.01f;
    return l;
}

static void SetUpLights()
{
    Light sunLight = {};
    sunLight.Type = LIGHT_DIRECTIONAL;
    sunLight.Diffuse = {0.7f, 0.7f, 0.7f, 0};
    sunLight.Specular = {1, 1, 1, 0};
    sunLight.Direction = {1, -1, 0.5f};

    candleLight1 = CandleLight(candle1Matrix);
    candleLight2 = CandleLight(candle2Matrix);
    fireLight = CandleLight(MatrixIdentity());
    fireLight.Position = {0, 0, 0};
    fireLight.Range = 15;

    device->SetLight(0, sunLight);
    device->LightEnable(0, true);
    device->SetLight(1, candleLight1);
    device->LightEnable(1, false);
    device->SetLight(3, candleLight2);
    device->LightEnable(3, false);
    device->SetLight(2, fireLight);
    device->LightEnable(2, false);
}

static void LoadTextures()
{
    texFire2 = CreateTextureFromFileEx("Texture/fire2.bmp", 256, 256, FILTER_NONE, 0);
    texFire = CreateTextureFromFileEx("Texture/fire.bmp", 256, 256, FILTER_NONE, 0);
    texFade = CreateTextureFromFileEx("Texture/fade.bmp", 256, 256, FILTER_NONE, 0);
    texPushEnter = CreateTextureFromFileEx("Texture/PUSH ENTER.png", 512, 64, FILTER_NONE, 0);
    texShade = CreateTextureFromFileEx("Texture/shade.bmp", 32, 32, FILTER_POINT, 0xFF1E1E1E);
    texTitle = CreateTextureFromFileEx("Texture/title.png", 1024, 1024, FILTER_NONE, 0);
}

static void LoadMeshes()
{
    LoadMesh(meshCandleStand, "XFile/candlestand.x");
    LoadMesh(meshDoor, "XFile/door.x");
    LoadMesh(meshRope, "XFile/rope.x");
    LoadMesh(meshBody, "XFile/doragon_body.x");
    LoadMesh(meshHead, "XFile/doragon_head.x");
    LoadMesh(meshTail, "XFile/doragon_tail.x");
    LoadMesh(meshLFoot, "XFile/doragon_Lfoot.x");
    LoadMesh(meshRFoot, "XFile/doragon_Rfoot.x");
    LoadMesh(meshLHand, "XFile/doragon_Lhand.x");
    LoadMesh(meshRHand, "XFile/doragon_Rhand.x");
    LoadMesh(meshLWing, "XFile/doragon_Lwing.x");
    LoadMesh(meshRWing, "XFile/doragon_Rwing.x");
    LoadMesh(meshJaw, "XFile/doragon_jaw.x");
    CloneForProbe(meshDoor);
}

static void LoadSounds(SoundDevice *(*openSound)(const char **why))
{
    SoundStartup(openSound); // without a device the game runs silent; it says so itself
    LoadSound(sndBgm, "Sound/TitleBGM.wav");
    LoadSound(sndStart, "Sound/Start.wav");
    LoadSound3D(sndFire1A, "Sound/fire1.wav");
    LoadSound3D(sndFire1B, "Sound/fire1.wav");
    LoadSound3D(sndWalk1, "Sound/Walk1.wav");
    LoadSound3D(sndWalk2, "Sound/Walk2.wav");
    LoadSound3D(sndDoor1, "Sound/Door1.wav");
    LoadSound3D(sndDoor2, "Sound/Door2.wav");
    LoadSound3D(sndBfall, "Sound/bfall.wav");
    LoadSound3D(sndJump, "Sound/jump01.wav");
    for (SoundSlot &s : sndFire)
        LoadSound3D(s, "Sound/fire.wav");
    ListenerSetRolloffFactor(0.1f);
}

int StartUp(const Options &opt, const Backends &backends)
{
    double startTime = Seconds();
    std::string error;
    window = backends.window; // message boxes from here on: headless ones only print

    // The files named on the command line first: a bad demo is a usage error.
    if (!opt.playdemo.empty() && !InputPlayDemo(opt.playdemo.c_str(), &error)) {
        std::fprintf(stderr, "quillmoor: %s\n", error.c_str());
        return 2;
    }
    if (!opt.record.empty() && !InputRecord(opt.record.c_str(), &error)) {
        std::fprintf(stderr, "quillmoor: %s\n", error.c_str());
        InputClose();
        return 1;
    }
    if (!opt.trace.empty() &&
        !TraceOpen(opt.trace.c_str(), opt.traceOnly.empty() ? nullptr : opt.traceOnly.c_str())) {
        InputClose();
        return 1;
    }

    std::string missing = MissingContent();
    if (!missing.empty()) {
        window->ShowError("ERROR", missing.c_str());
        InputClose();
        TraceClose();
        return 1;
    }

    // Read the pictures and meshes ahead while the window and device come up, and the
    // stages' ones before they are entered.
    PrefetchContent(contentFiles, int(sizeof contentFiles / sizeof contentFiles[0]));

    bool fullscreen = opt.display == DISPLAY_FULLSCREEN;
    if (!opt.headless && opt.display == DISPLAY_ASK)
        fullscreen = window->AskYesNo(promptCaption, promptText) == MSG_YES;

    if (!window->Create(fullscreen, "Quillmoor")) {
        InputClose();
        TraceClose();
        return 1;
    }
    device = backends.createDevice(&error);
    if (!device) {
        std::fprintf(stderr, "quillmoor: %s\n", error.c_str());
        window->ShowError("ERROR", deviceErrorText);
        InputClose();
        TraceClose();
        window->Destroy();
        return 1;
    }
    fatalHook = FatalRelease;
    device->SetPacing(!opt.headless && !opt.timedemo);
    device->KeepFrames(!opt.screenshots.empty());

    SetDeviceStates();
    candle1Matrix = MatrixTranslation(12, 0, 40);
    candle2Matrix = MatrixTranslation(-12, 0, 40);
    SetUpLights();
    LoadTextures();
    OverlayStartUp(opt.overlays);
    LoadMeshes();

    headingMatrix = MatrixIdentity();
    for (Mat4 &m : rootHistory)
        m = MatrixTranslation(0, 0, 0) * MatrixRotationY(0);
    rootMatrix = MatrixTranslation(0, 0, 0);

    // The player's settings belong to the player's play; demos and tests keep the defaults.
    settings = Settings();
    if (opt.live)
        SettingsLoad();
    LoadSounds(backends.openSound);
    SettingsApplyVolume();

    LoopReset();
    LoopSetPausing(opt.pauseKey, opt.live);
    frameLimit = opt.frames;
    for (const ScreenshotRequest &s : opt.screenshots)
        LoopAddScreenshot(s.frame, s.path);
    if (opt.timedemo)
        LoopTimeFrames(InputDemoFrames(), startTime);

    currentScene = TitleFrame;
    return 0;
}

void ShutDown()
{
    fatalHook = nullptr;
    ReleaseAll();
}

int GameMain(int argc, char **argv, const Backends &platform, const Backends &headless)
{
    Options opt;
    std::string error;
    if (!ParseOptions(argc, argv, &opt, &error)) {
        std::fprintf(stderr, "quillmoor: %s\n", error.c_str());
        PrintUsage(stderr);
        return 2;
    }
    if (opt.help) {
        PrintUsage(stdout);
        return 0;
    }
    CatchInterrupts(true);
    int code = StartUp(opt, opt.headless ? headless : platform);
    if (code)
        return code;
    code = RunLoop();
    CatchInterrupts(false);
    ShutDown();
    return code;
}
