// loop.cpp -- the frame loop and the scene switch
#include "shell/loop.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "audio/sound.h"
#include "core/image.h"
#include "core/printable.h"
#include "core/spread.h"
#include "overlay/menu.h"
#include "overlay/overlay.h"
#include "overlay/settings.h"
#include "platform/gfx.h"
#include "platform/keys.h"
#include "platform/system.h"
#include "platform/window.h"
#include "shell/input.h"
#include "shell/kept_run.h"
#include "shell/timelog.h"
#include "shell/trace.h"
#include "shell/watch.h"

SceneState scenes;

long frameCount;
long frameLimit;

static bool quitPosted;
static int quitCode;
static bool inFrame;

struct Screenshot {
    long frame;
    std::string path;
};
static std::vector<Screenshot> screenshots;
static bool warnedNoPicture;
static Image shotImage;                // reused between screenshots
static std::vector<uint8_t> shotBytes; // the PNG file, likewise
static bool outputError;

void OutputError(const std::string &path, const char *what, const std::string &why)
{
    std::fprintf(stderr, "quillmoor: %s: %s: %s\n", Printable(path).c_str(), what,
                 Printable(why).c_str());
    outputError = true;
}

bool AnyOutputError()
{
    return outputError;
}

// One timed frame: its whole time, where it went, and what the process met meanwhile.
struct FrameRecord {
    double total;
    double update; // the scene's own work around its drawing
    FrameParts parts;
    double after; // the loop's work once the scene is done: trace, screenshots, sound
    ProcessCounters met;
};

static bool pauseByKey, pauseByFocus;
static bool paused;
static bool hadFocus; // as the last pass saw it; a window that never had it is not lost

// The timed frames' figures, in memory that stays the same however long the run: the
// spread of each part, the slowest frames whole, the frames that loaded a stage.
struct FramePart {
    const char *name;
    double (*field)(const FrameRecord &);
};
static const FramePart framePart[] = {
    {"total", [](const FrameRecord &f) { return f.total; }},
    {"update", [](const FrameRecord &f) { return f.update; }},
    {"drawing", [](const FrameRecord &f) { return f.parts.drawing; }},
    {"slowest call", [](const FrameRecord &f) { return f.parts.slowestCall; }},
    {"rendering", [](const FrameRecord &f) { return f.parts.rendering; }},
    {"pacing", [](const FrameRecord &f) { return f.parts.pacing; }},
    {"swap", [](const FrameRecord &f) { return f.parts.swap; }},
    {"after", [](const FrameRecord &f) { return f.after; }},
};
static const int kFrameParts = sizeof framePart / sizeof framePart[0];
static const int kSlowShown = 5;

struct TimedFrame {
    long index; // from 0
    FrameRecord record;
};

static bool timing;
static long timedFrames;
static SpreadCounts partSpread[kFrameParts];
static TimedFrame slowFrames[kSlowShown]; // slowest first; the earlier of equal ones first
static int slowFrameCount;
static long loadNoted = -1;                // the frame running now loads a stage
static std::vector<TimedFrame> loadFrames; // a few a game
static double programStart, firstFrameDone;

bool LoopInFrame()
{
    return inFrame;
}

void LoopQuit(int code)
{
    // Like a queued quit message: the frame that posts it still runs to its end.
    quitPosted = true;
    quitCode = code;
}

void LoopAddScreenshot(long frame, const std::string &path)
{
    screenshots.push_back({frame, path});
}

static void StopTiming()
{
    timing = false;
    for (SpreadCounts &c : partSpread)
        SpreadFree(&c);
    timedFrames = 0;
    slowFrameCount = 0;
    loadNoted = -1;
    loadFrames.clear();
    if (device)
        device->measuring = false;
}

void LoopTimeFrames(double since)
{
    StopTiming();
    programStart = since;
    for (SpreadCounts &c : partSpread)
        if (!SpreadStart(&c)) {
            StopTiming();
            std::fprintf(stderr, "quillmoor: out of memory: the frames are not timed\n");
            return;
        }
    loadFrames.reserve(16); // the first games' loads allocate nothing
    timing = true;
    if (device)
        device->measuring = true;
}

void LoopSetPausing(bool byKey, bool byFocus)
{
    pauseByKey = byKey;
    pauseByFocus = byFocus;
}

bool LoopPaused()
{
    return paused;
}

void LoopReset()
{
    paused = false;
    hadFocus = false;
    quitPosted = false;
    quitCode = 0;
    inFrame = false;
    frameCount = 0;
    frameLimit = 0;
    screenshots.clear();
    warnedNoPicture = false;
    outputError = false;
    StopTiming();
}

static void TakeScreenshots()
{
    for (const Screenshot &s : screenshots) {
        if (s.frame != frameCount)
            continue;
        if (!device->ReadBackBuffer(&shotImage)) {
            if (!warnedNoPicture)
                std::fprintf(stderr, "quillmoor: warning: this backend draws no picture; "
                                     "no screenshot is written\n");
            warnedNoPicture = true;
            return;
        }
        std::string why;
        bool ok = EncodePng(shotImage, &shotBytes);
        if (!ok)
            why = "out of memory";
        else
            ok = OutputWriteWhole(s.path.c_str(), shotBytes.data(), shotBytes.size(), &why);
        if (!ok)
            OutputError(s.path, "cannot write the screenshot", why);
    }
}

void LoopNoteStageLoad()
{
    if (timing)
        loadNoted = frameCount; // the frame's index: frameCount counts it after
}

static void RecordFrame(const FrameRecord &f)
{
    long index = timedFrames++;
    for (int i = 0; i < kFrameParts; i++)
        SpreadAdd(&partSpread[i], framePart[i].field(f));
    if (loadNoted == index)
        loadFrames.push_back({index, f});
    int at = slowFrameCount;
    while (at > 0 && f.total > slowFrames[at - 1].record.total)
        at--;
    if (at == kSlowShown)
        return;
    if (slowFrameCount < kSlowShown)
        slowFrameCount++;
    for (int k = slowFrameCount - 1; k > at; k--)
        slowFrames[k] = slowFrames[k - 1];
    slowFrames[at] = {index, f};
}

static void PrintSlowFrames()
{
    for (int k = 0; k < slowFrameCount; k++) {
        const FrameRecord &f = slowFrames[k].record;
        const FrameParts &p = f.parts;
        std::printf("timedemo: slow frame %ld: %.3f ms = update %.3f + drawing %.3f (slowest "
                    "call %.3f) + rendering %.3f + pacing %.3f + swap %.3f + after %.3f; %ld page "
                    "faults (%ld from disk), %ld preemptions\n",
                    slowFrames[k].index + 1, f.total * 1000, f.update * 1000, p.drawing * 1000,
                    p.slowestCall * 1000, p.rendering * 1000, p.pacing * 1000, p.swap * 1000,
                    f.after * 1000, f.met.pageFaults, f.met.diskFaults, f.met.preemptions);
    }
}

static void PrintFrameTimes(double seconds)
{
    long n = timedFrames;
    std::printf("timedemo: %ld frames, %.3f seconds, %.1f frames per second\n", n, seconds,
                seconds > 0 ? n / seconds : 0.0);
    if (n == 0)
        return;
    if (!loadFrames.empty()) {
        std::printf("timedemo: frames that load a stage:");
        for (size_t i = 0; i < loadFrames.size(); i++)
            std::printf("%s %ld (%.3f ms)", i ? "," : "", loadFrames[i].index + 1,
                        loadFrames[i].record.total * 1000);
        std::printf("\n");
    }
    Spread total = SpreadOf(partSpread[0]);
    std::printf("timedemo: frame times: median %.3f ms, 99th percentile %.3f ms, "
                "longest %.3f ms (frame %ld)\n",
                total.median * 1000, total.p99 * 1000, total.most * 1000, slowFrames[0].index + 1);
    std::printf("timedemo: frame parts, median / 99th percentile / longest (ms):");
    for (int i = 1; i < kFrameParts; i++) {
        Spread s = SpreadOf(partSpread[i]);
        std::printf("%s %s %.3f / %.3f / %.3f", i == 1 ? "" : ",", framePart[i].name,
                    s.median * 1000, s.p99 * 1000, s.most * 1000);
    }
    std::printf("\n");
    PrintSlowFrames();
    std::printf("timedemo: first frame presented %.1f ms after start, peak memory %.1f MB\n",
                (firstFrameDone - programStart) * 1000, PeakMemoryMB());
    std::fflush(stdout);
}

// The game goes on from where it stopped. Keys tapped while paused are dropped, so they
// do not act in the first frame; an Escape that ended the pause is kept for it.
static void Resume(bool byEscape)
{
    paused = false;
    SoundPauseAll(false);
    KeysDropTaps(byEscape ? GAME_BACK : -1);
}

// The frames of a watched demo before its run: run as fast as they go, so many a pass,
// nothing of them drawn or heard, and a card over them.
static void RunHiddenFrames()
{
    Device *shown = device;
    device = WatchHidingDevice(shown);
    SoundSetVolumes(0, 0);
    for (long n = 0; n < kHiddenFramesPerPass && WatchFramesToHide() > 0 &&
                     !(frameLimit > 0 && frameCount >= frameLimit);
         n++) {
        if (!InputBeginFrame())
            break;
        inFrame = true;
        scenes.current();
        frameCount++;
        TraceFrame((int)frameCount);
        inFrame = false;
        SoundFramePresented();
        KeptRunAfterFrame();
        WatchFrameHidden();
    }
    device = shown;
    SettingsApplyVolume();
    DrawWatchCard(WatchHiddenShare());
}

int RunLoop()
{
    // Ctrl-C or a kill in the loop quits like the close button, so traces and recordings
    // are complete.
    InterruptsInLoop(true);
    double loopStart = Seconds();
    for (;;) {
        // The last frame asked for has run: no more events are taken for a frame to come.
        if (frameLimit > 0 && frameCount >= frameLimit)
            break;
        // Waiting events first; a frame runs only when none is left.
        if (window->PumpEvents() || InterruptPending())
            LoopQuit(0); // the window was closed, or a signal came
        if (quitPosted)
            break;

        // The player's keys around the game, read in every pass, paused or not.
        bool toggle = KeysTakePresses(GAME_PAUSE) > 0;
        // A controller's Start pauses in a stage (on the title it is Enter) and goes on
        // anywhere.
        if (KeysTakePresses(GAME_STAGE_PAUSE) > 0 && (paused || OverlayInStage()))
            toggle = true;
        bool escape = KeysTakePresses(GAME_BACK) > 0;
        bool watch = KeysTakePresses(GAME_WATCH) > 0;
        bool focused = KeysFocused();
        bool focusLost = hadFocus && !focused;
        hadFocus = focused;
        // A menu over the title's frames: its keys stay its own in this frame.
        bool menuShown = !paused && MenuShown() != MENU_NONE;
        OverlayKeys(paused, escape);
        // V on the title, or the Options item (which closed its menu); V in a menu is the
        // menu's (a key being bound).
        watch = OverlayTakeWatchAsked() || (watch && !menuShown);
        OverlayWatching(Watching(), WatchAvailable());
        // A watched run: Escape ends it, back to the title (paused, the menu says so).
        if (Watching() && escape && !paused) {
            WatchEnd(true);
            continue;
        }
        if (watch && !paused && MenuShown() == MENU_NONE && WatchStart())
            continue;
        if (WatchFramesToHide() > 0) {
            RunHiddenFrames();
            continue;
        }
        bool pauseAfter = false;
        if (paused) {
            // The pause menu; P goes on from anywhere in it. Escape on it goes on, and the
            // frame then does what Escape does there.
            MenuAnswer a = toggle ? MENU_GO_ON : MenuKeys(escape);
            if (a == MENU_STAY) {
                DrawPausedFrame();
                continue;
            }
            MenuClose();
            Resume(a == MENU_BACK_TO_TITLE);
            if (Watching() && a == MENU_BACK_TO_TITLE) { // out of a watched run: the title
                WatchEnd(true);
                continue;
            }
        } else if ((toggle && pauseByKey && !menuShown) || (focusLost && pauseByFocus)) {
            pauseAfter = true;
            OverlayHoldFrame(); // this frame's picture stays behind "Paused"
        }

        // Options on the title have the keys, also the Escape that just closed them.
        InputHoldBack(menuShown || (!paused && MenuShown() != MENU_NONE));
        if (!InputBeginFrame()) {
            if (Watching()) { // the run has been shown to its end
                WatchEnd(false);
                continue;
            }
            break; // the demo being replayed has ended
        }
        inFrame = true;
        double start = 0;
        ProcessCounters before = {0, 0, 0};
        if (timing) {
            ReadProcessCounters(&before);
            device->lastFrame = {};
            start = Seconds();
        }

        KeptRunBeforeFrame();
        scenes.current();
        TimeLogFramePresented();

        double sceneDone = timing ? Seconds() : 0;
        frameCount++;
        TraceFrame((int)frameCount);
        inFrame = false;
        if (!screenshots.empty())
            TakeScreenshots();
        SoundFramePresented();
        KeptRunAfterFrame();
        if (timing) {
            double done = Seconds();
            if (frameCount == 1)
                firstFrameDone = done;
            FrameRecord f;
            f.total = done - start;
            f.parts = device->lastFrame;
            const FrameParts &p = f.parts;
            f.update = sceneDone - start - (p.drawing + p.rendering + p.pacing + p.swap);
            f.after = done - sceneDone;
            ReadProcessCounters(&f.met);
            f.met = {f.met.pageFaults - before.pageFaults, f.met.diskFaults - before.diskFaults,
                     f.met.preemptions - before.preemptions};
            RecordFrame(f);
        }
        if (pauseAfter) {
            paused = true;
            SoundPauseAll(true);
            MenuOpen(MENU_PAUSE, OverlayInStage());
        }
    }
    paused = false; // the sounds held are released by the shutdown
    InterruptsInLoop(false);
    if (!warnedNoPicture)
        for (const Screenshot &s : screenshots)
            if (s.frame > frameCount)
                std::fprintf(stderr, "quillmoor: warning: %s: frame %ld never ran (%ld did)\n",
                             Printable(s.path).c_str(), s.frame, frameCount);
    if (timing)
        PrintFrameTimes(Seconds() - loopStart);
    TimeLogEnd();
    return quitCode;
}
