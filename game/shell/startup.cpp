// startup.cpp -- start-up and shutdown, and the objects they create for the whole run
#include "shell/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "assets/content_cache.h"
#include "assets/mesh_asset.h"
#include "assets/texture.h"
#include "audio/sound.h"
#include "core/printable.h"
#include "game.h"
#include "overlay/bindings.h"
#include "overlay/lang.h"
#include "overlay/menu.h"
#include "overlay/overlay.h"
#include "overlay/settings.h"
#include "platform/backends.h"
#include "platform/system.h"
#include "platform/window.h"
#include "render/ghost.h"
#include "shell/fatal.h"
#include "shell/game_state.h"
#include "shell/input.h"
#include "shell/kept_run.h"
#include "shell/loop.h"
#include "shell/options.h"
#include "shell/timelog.h"
#include "shell/trace.h"
#include "shell/version.h"
#include "shell/watch.h"
#include "stage/animate.h"
#include "stage/candles.h"
#include "stage/lights.h"
#include "stage/locomotion.h"
#include "stage/setup.h"
#include "stage/stage_frame.h"
#include "title/title.h"

Device *device;
Window *window;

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

// What the start-up says to the player is in the text table (overlay/lang.h), in the
// player's language: the question (the same in both), the content's faults, no device.

struct ContentReport {
    std::string text; // empty when all is well
    bool fatal;       // a mesh or a map cannot be used, or the game ran out of file handles
};

// Every content file read and checked: one message naming every missing or broken file
// and why. Waits for the read-ahead to finish. Only the meshes and the maps (and the
// pictures' budget) stop the game; it plays on without the rest, and the loaders say no
// more of them. A texture an X file names is no such file: that mesh draws untextured,
// with a warning.
static ContentReport CheckContent(const std::vector<const char *> &files)
{
    std::vector<ContentProblem> problems;
    ContentProblems(&problems);
    std::vector<std::string> lines;
    bool fatal = false;
    for (const ContentProblem &p : problems) {
        if (p.named) {
            TextureWarning(p.path.c_str(), p.why);
            continue;
        }
        lines.push_back(p.why);
        fatal = fatal || p.fatal;
        TextureSaid(p.path.c_str());
    }
    std::vector<const char *> sounds;
    for (const char *f : files) {
        size_t n = std::strlen(f);
        if (n > 4 && std::strcmp(f + n - 4, ".wav") == 0)
            sounds.push_back(f);
    }
    SoundProblems(sounds, &lines);
    OverlayProblems(&lines);
    if (OutOfFileHandles()) // "cannot open" then says nothing of the files
        return {TextOf(TX_OUT_OF_HANDLES), true};
    if (lines.empty())
        return {std::string(), false};
    std::string count =
        TextFill(lines.size() == 1 ? TX_ONE_FILE : TX_FILES, std::to_string(lines.size()));
    std::string text =
        TextFill(fatal ? TX_CONTENT_FATAL : TX_CONTENT_PARTLY, count,
                 TextOf(ContentFromPage() ? TX_CONTENT_IN_PAGE : TX_CONTENT_IN_FOLDER));
    for (const std::string &l : lines)
        text += "\n  " + Printable(l);
    if (!fatal)
        text += TextOf(TX_PLAYS_ON);
    return {text, fatal};
}

// The one release path, for the shutdown and for every failure: each step lets go of
// what was made and passes over what was not.
static void ReleaseAll(bool keepOutputs)
{
    InputClose(keepOutputs);
    TraceClose(keepOutputs);
    GhostShow(nullptr); // drawn by no stage of a game to come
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

// Whether the loop has run: from then on the outputs hold what was played, and are kept
// whichever way the game ends.
static bool outputsLive;

// Something below the game ends the process while the loop runs (Xlib does when the X
// server goes away): what was played is still recorded and traced, complete.
static void FinishOutputsAtExit()
{
    if (!outputsLive)
        return;
    outputsLive = false;
    if (LoopInFrame())
        InputDropFrame(); // it has no trace line either
    InputClose(true);
    TraceClose(true);
}

// A fatal content error after the window exists: what was played and the player's
// settings are written before the box waits (a kill there loses nothing), then the box,
// then nothing left open.
static void FatalRelease(const char *text)
{
    fatalHook = nullptr; // a failure in the release below ends the game plainly
    bool keep = outputsLive;
    outputsLive = false;
    InputClose(keep);
    TraceClose(keep);
    SettingsSave();
    CatchInterrupts(false); // a kill must still work while the box waits
    window->ShowError(TextOf(TX_ERROR), text);
    ReleaseAll(keep);
}

// Every output against every input and every other output, by the file each names (a
// path may be spelled many ways): an output never overwrites what the game reads or
// another output. A path that names nothing yet and no folder either is left to its
// write to report.
static bool OutputsCollide(const Options &opt, const std::vector<const char *> &content,
                           std::string *error)
{
    // Nothing written, nothing to overwrite (and under Wine naming every file takes time).
    if (opt.record.empty() && opt.trace.empty() && opt.screenshots.empty())
        return false;
    struct Named {
        std::string what, path;
        PathKey key;
    };
    std::vector<Named> inputs, outputs;
    auto add = [](std::vector<Named> *list, const std::string &what, const std::string &path) {
        Named n = {what, path, {}};
        if (!path.empty() && IdentifyPath(path.c_str(), &n.key))
            list->push_back(n);
    };
    add(&inputs, opt.timedemo ? "--timedemo" : "--playdemo", opt.playdemo);
    Named program = {"the game's own program", "", {}};
    if (IdentifyProgram(&program.key))
        inputs.push_back(program);
    for (const char *f : content)
        add(&inputs, "the game's content", f);
    add(&outputs, "--record", opt.record);
    add(&outputs, "--trace", opt.trace);
    for (const ScreenshotRequest &s : opt.screenshots)
        add(&outputs, "--screenshot", s.path);
    for (size_t i = 0; i < outputs.size(); i++) {
        const Named &o = outputs[i];
        for (const Named &in : inputs)
            if (o.key == in.key) {
                *error = o.what + " " + o.path + " would overwrite " +
                         (in.path.empty() ? in.what : in.path + " (" + in.what + ")");
                return true;
            }
        for (size_t j = 0; j < i; j++)
            if (o.key == outputs[j].key) {
                *error = o.what + " " + o.path + " and " + outputs[j].what + " " + outputs[j].path +
                         " are the same file";
                return true;
            }
    }
    return false;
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

// The first draw in each combination of states makes a software renderer build code
// for it: tens of milliseconds, hundreds without its cache on disk, in whichever frame
// meets it first. So start-up draws one of each kind the game draws (a test keeps the
// list complete), specks at the centre of a frame that is never shown; the first frame
// clears them.
static void WarmUpDrawing()
{
    device->BeginScene();
    // Meshes as the stages light them: untextured (the dragon), mipmapped (the stand),
    // see-through (a burning box), and the dragon faded by a camera pushed close to it,
    // which writes no depth.
    device->SetTransform(TS_WORLD, MatrixScaling(0.001f, 0.001f, 0.001f));
    DrawMesh(meshBody);
    DrawMesh(meshCandleStand);
    DrawMeshAlpha(meshCandleStand, 0.5f);
    device->SetRenderState(RS_ZWRITEENABLE, 0);
    DrawMeshAlpha(meshBody, 0.5f);
    device->SetRenderState(RS_ZWRITEENABLE, 1);
    // Quads as the shade planes, the shadow and the particles draw them.
    const QuadVertex speck[4] = {{0, 0, 0.5f, 0x01000000, 0, 0},
                                 {0.001f, 0, 0.5f, 0x01000000, 1, 0},
                                 {0.001f, 0.001f, 0.5f, 0x01000000, 1, 1},
                                 {0, 0.001f, 0.5f, 0x01000000, 0, 1}};
    device->SetTransform(TS_WORLD, MatrixIdentity());
    device->SetRenderState(RS_LIGHTING, 0);
    device->SetRenderState(RS_ZWRITEENABLE, 0);
    Texture *const quadTextures[] = {nullptr, texShade};
    for (Texture *t : quadTextures) {
        device->SetTexture(t);
        device->DrawQuadFan(speck);
    }
    device->SetRenderState(RS_DESTBLEND, BLEND_ONE);
    device->SetTexture(texFire);
    device->DrawQuadFan(speck);
    device->SetTexture(nullptr);
    SetDeviceStates();
    // Sprites, as the title and the fades draw them.
    device->SpriteSetTransform(MatrixIdentity());
    device->SpriteBegin();
    device->SpriteDraw(texFade, {1, 1, 2, 2}, 0x01000000);
    device->SpriteEnd();
    device->EndScene();
}

// What start-up sets of the game's state beyond the owners' fresh structs.
static void PlaceStandsAndLights()
{
    candles[0].stand = MatrixTranslation(12, 0, 40);
    candles[1].stand = MatrixTranslation(-12, 0, 40);
    SetUpLights();
}

static void PlaceDragonAtRest()
{
    dragon.headingMatrix = MatrixIdentity();
    for (Mat4 &m : camera.rootHistory)
        m = MatrixTranslation(0, 0, 0) * MatrixRotationY(0);
    dragon.rootMatrix = MatrixTranslation(0, 0, 0);
}

void StartGameAfresh()
{
    if (scenes.current != TitleFrame)
        ReturnToTitle(); // the title's music back in its slot
    ResetGameState();
    SetDeviceStates();
    PlaceStandsAndLights();
    PlaceDragonAtRest();
    SoundRewindAll();
    SoundLogClear(); // none of it is a frame's
    scenes.current = TitleFrame;
}

static int Failed(int code, const std::string &error)
{
    std::fprintf(stderr, "quillmoor: %s\n", Printable(error).c_str());
    return code;
}

// Start-up in its order. 0, or the exit code of the step that failed, which has said
// why; what was made by then is left for ReleaseAll.
static int StartUpSteps(const Options &opt, const Backends &backends)
{
    std::string error;
    // The player's settings belong to the player's play; demos and tests keep the defaults
    // and the game's own keys. The language is the settings' or the system's, from the
    // first message on.
    settings = Settings();
    if (opt.live)
        SettingsLoad();
    UseLanguage(settings.language >= 0 ? settings.language : LanguageOfCode(window->Language()));
    window->UseTexts({TextOf(TX_ERROR), TextOf(TX_NO_DISPLAY), TextOf(TX_NO_WINDOW)});
    if (opt.live)
        ApplyBindings();
    else
        UseDefaultBindings();

    std::vector<const char *> files = ContentFiles();
    if (OutputsCollide(opt, files, &error))
        return Failed(2, error);
    // The files named on the command line first: a bad demo is a usage error.
    if (!opt.playdemo.empty() && !InputPlayDemo(opt.playdemo.c_str(), &error))
        return Failed(2, error);
    if (!opt.record.empty() && !InputRecord(opt.record.c_str(), &error))
        return Failed(1, error);
    if (!opt.trace.empty() &&
        !TraceOpen(opt.trace.c_str(), opt.traceOnly.empty() ? nullptr : opt.traceOnly.c_str()))
        return 1;
    // A screenshot that cannot be written is said now, as the trace and the recording are,
    // not when its frame comes.
    for (const ScreenshotRequest &s : opt.screenshots) {
        OutputFile *f = OutputOpen(s.path.c_str(), &error);
        if (!f)
            return Failed(1, s.path + ": cannot write the screenshot: " + error);
        OutputDiscard(f);
    }
    TimeLogStep("demo and outputs opened");

    // Read the pictures and meshes ahead while the window and device come up, and the
    // stages' ones before they are entered.
    PrefetchContent(files.data(), int(files.size()));
    // With a mesh or a map missing the game cannot start: the whole report at once, no
    // window.
    bool missing = false;
    for (const char *f : files) {
        size_t n = std::strlen(f);
        bool mesh = n > 2 && std::strcmp(f + n - 2, ".x") == 0;
        missing = missing || (mesh && !FileReadable(f)) || OutOfFileHandles();
    }
    if (missing) {
        window->ShowError(TextOf(TX_ERROR), CheckContent(files).text.c_str());
        return 1;
    }
    TimeLogStep("read-ahead started, meshes found");

    bool fullscreen = opt.display == DISPLAY_FULLSCREEN;
    if (!opt.headless && opt.display == DISPLAY_ASK)
        fullscreen = window->AskYesNo(TextOf(TX_ASK_CAPTION), TextOf(TX_ASK_FULLSCREEN)) == MSG_YES;
    if (!window->Create(fullscreen, "Quillmoor"))
        return 1;
    TimeLogStep("window made");
    fatalHook = FatalRelease;

    // Everything read and checked before anything is loaded, so a broken file of stage 3
    // stops the game here with all the others, not at its stage change. This and the
    // sounds need no device: done first, they run beside a device's own start-up where the
    // platform begins it early (prepareDevice).
    ContentReport report = CheckContent(files);
    if (!report.text.empty())
        window->ShowError(TextOf(report.fatal ? TX_ERROR : TX_WARNING), report.text.c_str());
    if (report.fatal)
        return 1;
    TimeLogStep("content read and checked");
    SoundStartup(backends.openSound); // without a device the game runs silent; it says so
    TimeLogStep("sound device opened");
    LoadSounds();
    KeepStageMusic();
    ListenerSetRolloffFactor(0.1f);
    TimeLogStep("sounds loaded");

    device = backends.createDevice(&error);
    if (!device) {
        Failed(1, error);
        // The message as it always was, and beneath it why, for players who read no Japanese.
        window->ShowError(TextOf(TX_ERROR),
                          (std::string(TextOf(TX_NO_DEVICE)) + "\n\n" + Printable(error)).c_str());
        return 1;
    }
    device->SetPacing(!opt.headless && !opt.timedemo);
    device->KeepFrames(!opt.screenshots.empty());
    TimeLogStep("device made");

    SetDeviceStates();
    PlaceStandsAndLights();
    LoadTextures();
    TimeLogStep("textures made");
    OverlayStartUp(opt.overlays, opt.live);
    LoadMeshes();
    TimeLogStep("overlays and meshes made");
    WarmUpDrawing();
    TimeLogStep("drawing warmed up");
    PlaceDragonAtRest();

    // The kept runs belong to the player's play, as the settings do.
    KeptRunsStart(opt.live);
    SettingsApplyVolume();
    ReturnFreedMemory();
    return 0;
}

int StartUp(const Options &opt, const Backends &backends)
{
    double startTime = Seconds();
    ResetGameState(); // a second game in the same process starts as the first did
    WatchReset();
    window = backends.window; // message boxes from here on: headless ones only print
    outputsLive = false;
    if (int code = StartUpSteps(opt, backends)) {
        ReleaseAll(false); // nothing was played: the files that were there stay
        return code;
    }
    LoopReset();
    LoopSetPausing(opt.pauseKey, opt.live);
    frameLimit = opt.frames;
    for (const ScreenshotRequest &s : opt.screenshots)
        LoopAddScreenshot(s.frame, s.path);
    if (opt.timedemo)
        LoopTimeFrames(startTime);

    scenes.current = TitleFrame;
    return 0;
}

bool ShutDown()
{
    fatalHook = nullptr;
    outputsLive = false;
    ReleaseAll(true);
    return !AnyOutputError();
}

// An installed game, started from anywhere, reads its content in its own folder, while
// the files named on the command line stay those the player meant.
static bool EnterInstalledGameFolder(Options *opt)
{
    std::string folder = InstalledGameFolder();
    if (folder.empty())
        return true;
    for (std::string *path : {&opt->record, &opt->playdemo, &opt->trace})
        if (!path->empty())
            *path = AbsolutePath(*path);
    for (ScreenshotRequest &s : opt->screenshots)
        s.path = AbsolutePath(s.path);
    std::string why;
    if (EnterFolder(folder, &why))
        return true;
    std::fprintf(stderr, "quillmoor: the game folder %s: %s\n", folder.c_str(), why.c_str());
    return false;
}

int GamePlayState()
{
    int menu = MenuShown();
    return (OverlayInStage() ? GAME_IN_STAGE : 0) | (LoopPaused() ? GAME_PAUSED : 0) |
           (menu == MENU_OPTIONS || menu == MENU_KEYS ? GAME_IN_OPTIONS : 0);
}

bool GameTakesTap(int x, int y)
{
    return OverlayTakesTap(x, y);
}

void GameEscapeQuits(bool quits)
{
    OverlaySetEscapeQuits(quits);
}

int GameMain(int argc, char **argv, const Backends &platform, const Backends &headless)
{
    TimeLogStart();
    Options opt;
    std::string error;
    if (!ParseOptions(argc, argv, &opt, &error)) {
        std::fprintf(stderr, "quillmoor: %s\n", Printable(error).c_str());
        PrintUsage(stderr);
        return 2;
    }
    if (opt.help) {
        PrintUsage(stdout);
        return 0;
    }
    if (opt.version) {
        if (kGameCommit[0])
            std::printf("quillmoor %s (commit %s)\n", kGameVersion, kGameCommit);
        else
            std::printf("quillmoor %s\n", kGameVersion);
        return 0;
    }
    if (!EnterInstalledGameFolder(&opt))
        return 1;
    CatchInterrupts(true);
    const Backends &backends = opt.headless ? headless : platform;
    if (backends.prepareDevice)
        backends.prepareDevice();
    // Memory running out while loading (at start-up or a stage change) ends the game with
    // the reason; the loaders that know the file name it themselves.
    try {
        int code = StartUp(opt, backends);
        if (code)
            return code;
        outputsLive = true;
        static bool hooked = std::atexit(FinishOutputsAtExit) == 0;
        (void)hooked;
        code = RunLoop();
        CatchInterrupts(false);
        if (!ShutDown() && code == 0)
            code = 1; // an output could not be written; it was said which and why
        return code;
    } catch (const std::bad_alloc &) {
        FatalError("out of memory");
    }
}
