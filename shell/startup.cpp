// startup.cpp -- start-up and shutdown, and the objects they create for the whole run
#include "shell/startup.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "assets/content_cache.h"
#include "assets/mesh_asset.h"
#include "assets/texture.h"
#include "audio/sound.h"
#include "overlay/overlay.h"
#include "overlay/settings.h"
#include "platform/backends.h"
#include "platform/system.h"
#include "platform/window.h"
#include "shell/fatal.h"
#include "shell/input.h"
#include "shell/loop.h"
#include "shell/options.h"
#include "shell/trace.h"
#include "stage/animate.h"
#include "stage/lights.h"
#include "stage/locomotion.h"
#include "stage/setup.h"
#include "stage/stage_frame.h"
#include "title/title.h"

Device *device;
Window *window;

static const char promptCaption[] = "ウインドウモード選択";
// The question as it always was, and beneath it in English for players who read no Japanese.
static const char promptText[] = "フルスクリーンで起動しますか？\nStart in full screen?";
static const char deviceErrorText[] =
    "DirectX9が初期化できません。\n未対応のパソコンと思われます。";

// Every file the game reads in a whole run, from the tables of the modules that load
// them, stages included, so that a broken install is reported at once and not in the
// middle of stage 3. Each file once, in the order it is first needed.
static std::vector<const char *> ContentFiles()
{
    std::vector<const char *> all, files;
    TextureFiles(&all);
    MeshFiles(&all);
    StageFiles(&all);
    SoundFiles(&all);
    OverlayFiles(&all);
    for (const char *path : all) {
        bool seen = false;
        for (const char *f : files)
            seen = seen || std::strcmp(f, path) == 0;
        if (!seen)
            files.push_back(path);
    }
    return files;
}

// Empty when everything is there; otherwise one message naming every missing file.
static std::string MissingContent(const std::vector<const char *> &files)
{
    std::string missing;
    int count = 0;
    for (const char *path : files) {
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

// The one release path, for the shutdown and for every failure: each step lets go of
// what was made and passes over what was not.
static void ReleaseAll()
{
    InputClose();
    TraceClose();
    ReleaseMeshes();
    SettingsSave(); // what the player changed and has not been written yet
    OverlayShutDown();
    ReleaseTextures(); // mesh buffers and textures before the device that made them
    SoundShutdown();
    delete device;
    device = nullptr;
    if (window)
        window->Destroy();
}

// A fatal content error after the window exists: the box, then nothing left open.
static void FatalRelease(const char *text)
{
    CatchInterrupts(false); // a kill must still work while the box waits
    window->ShowError("ERROR", text);
    ReleaseAll();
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

static int Failed(int code, const std::string &error)
{
    std::fprintf(stderr, "quillmoor: %s\n", error.c_str());
    return code;
}

// Start-up in its order. 0, or the exit code of the step that failed, which has said
// why; what was made by then is left for ReleaseAll.
static int StartUpSteps(const Options &opt, const Backends &backends)
{
    std::string error;
    // The files named on the command line first: a bad demo is a usage error.
    if (!opt.playdemo.empty() && !InputPlayDemo(opt.playdemo.c_str(), &error))
        return Failed(2, error);
    if (!opt.record.empty() && !InputRecord(opt.record.c_str(), &error))
        return Failed(1, error);
    if (!opt.trace.empty() &&
        !TraceOpen(opt.trace.c_str(), opt.traceOnly.empty() ? nullptr : opt.traceOnly.c_str()))
        return 1;

    std::vector<const char *> files = ContentFiles();
    std::string missing = MissingContent(files);
    if (!missing.empty()) {
        window->ShowError("ERROR", missing.c_str());
        return 1;
    }
    // Read the pictures and meshes ahead while the window and device come up, and the
    // stages' ones before they are entered.
    PrefetchContent(files.data(), int(files.size()));

    bool fullscreen = opt.display == DISPLAY_FULLSCREEN;
    if (!opt.headless && opt.display == DISPLAY_ASK)
        fullscreen = window->AskYesNo(promptCaption, promptText) == MSG_YES;
    if (!window->Create(fullscreen, "Quillmoor"))
        return 1;
    device = backends.createDevice(&error);
    if (!device) {
        Failed(1, error);
        window->ShowError("ERROR", deviceErrorText);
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
    SoundStartup(backends.openSound); // without a device the game runs silent; it says so
    LoadSounds();
    ListenerSetRolloffFactor(0.1f);
    SettingsApplyVolume();
    return 0;
}

int StartUp(const Options &opt, const Backends &backends)
{
    double startTime = Seconds();
    window = backends.window; // message boxes from here on: headless ones only print
    if (int code = StartUpSteps(opt, backends)) {
        ReleaseAll();
        return code;
    }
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
