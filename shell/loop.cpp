// loop.cpp -- the frame loop and the scene switch
#include "shell/loop.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "audio/sound.h"
#include "core/image.h"
#include "overlay/overlay.h"
#include "platform/gfx.h"
#include "platform/system.h"
#include "platform/window.h"
#include "shell/input.h"
#include "shell/trace.h"

SceneFunc currentScene;
int escLatch;
int startRequested;
int fadeAlpha;

long frameCount;
long frameLimit;

static bool quitPosted;
static int quitCode;

struct Screenshot {
    long frame;
    std::string path;
};
static std::vector<Screenshot> screenshots;
static bool warnedNoPicture;
static Image shotImage; // reused between screenshots

static bool pauseByKey, pauseByFocus;
static bool paused;
static bool hadFocus; // as the last pass saw it; a window that never had it is not lost

static bool timing;
static std::vector<double> frameTimes;
static std::vector<long> loadFrames; // indices of the frames that loaded a stage
static double programStart, firstFrameDone;

void PostQuitMessage(int code)
{
    // Like a queued quit message: the frame that posts it still runs to its end.
    quitPosted = true;
    quitCode = code;
}

void LoopAddScreenshot(long frame, const std::string &path)
{
    screenshots.push_back({frame, path});
}

void LoopTimeFrames(long expectedFrames, double since)
{
    timing = true;
    programStart = since;
    frameTimes.clear();
    loadFrames.clear();
    // Room for the whole demo up front, within reason: a run longer than about a day of
    // play grows the list as it goes.
    const long most = 1L << 23;
    frameTimes.reserve((size_t)std::min(expectedFrames > 0 ? expectedFrames : 4096, most));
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
    frameCount = 0;
    frameLimit = 0;
    screenshots.clear();
    warnedNoPicture = false;
    timing = false;
    frameTimes.clear();
    loadFrames.clear();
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
        if (!WritePngFile(s.path.c_str(), shotImage))
            std::fprintf(stderr, "quillmoor: warning: %s: cannot write the screenshot\n",
                         s.path.c_str());
    }
}

void LoopNoteStageLoad()
{
    if (timing)
        loadFrames.push_back(frameCount); // the frame's index: frameCount counts it after
}

static void PrintFrameTimes(double seconds)
{
    size_t n = frameTimes.size();
    std::printf("timedemo: %zu frames, %.3f seconds, %.1f frames per second\n", n, seconds,
                seconds > 0 ? n / seconds : 0.0);
    if (n == 0)
        return;
    // The longest is normally a frame that loads a stage; its number says which.
    size_t longest = std::max_element(frameTimes.begin(), frameTimes.end()) - frameTimes.begin();
    if (!loadFrames.empty()) {
        std::printf("timedemo: frames that load a stage:");
        for (size_t i = 0; i < loadFrames.size(); i++)
            if (loadFrames[i] >= 0 && (size_t)loadFrames[i] < n)
                std::printf("%s %ld (%.3f ms)", i ? "," : "", loadFrames[i] + 1,
                            frameTimes[(size_t)loadFrames[i]] * 1000);
        std::printf("\n");
    }
    std::sort(frameTimes.begin(), frameTimes.end());
    double median = n % 2 ? frameTimes[n / 2] : (frameTimes[n / 2 - 1] + frameTimes[n / 2]) / 2;
    size_t rank = (size_t)((n * 99 + 99) / 100); // nearest rank, at least 1
    double p99 = frameTimes[std::min(rank, n) - 1];
    std::printf("timedemo: frame times: median %.3f ms, 99th percentile %.3f ms, "
                "longest %.3f ms (frame %zu)\n",
                median * 1000, p99 * 1000, frameTimes[n - 1] * 1000, longest + 1);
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
    for (int i = 0; i < DEMO_KEY_COUNT; i++)
        if (!(byEscape && demoKeyCodes[i] == VK_ESCAPE))
            window->PhysicalKeyDown(demoKeyCodes[i]);
}

int RunLoop()
{
    // Ctrl-C or a kill in the loop quits like the close button, so traces and recordings
    // are complete.
    InterruptsInLoop(true);
    double loopStart = Seconds();
    for (;;) {
        // Waiting events first; a frame runs only when none is left.
        if (window->PumpEvents() || InterruptPending())
            PostQuitMessage(0); // the window was closed, or a signal came
        if (quitPosted)
            break;
        if (frameLimit > 0 && frameCount >= frameLimit)
            break;

        // The player's keys around the game, read in every pass, paused or not.
        bool toggle = window->KeyPresses(VK_P) > 0;
        if (window->KeyPresses(VK_PAD_START) > 0 && OverlayInStage())
            toggle = true; // on the title, Start is Enter
        bool escape = window->KeyPresses(VK_ESCAPE) > 0;
        bool focused = window->HasFocus();
        bool focusLost = hadFocus && !focused;
        hadFocus = focused;
        OverlayKeys();
        bool pauseAfter = false;
        if (paused) {
            // Escape goes on, and the frame then does what Escape does there.
            if (!toggle && !escape) {
                DrawPausedFrame();
                continue;
            }
            Resume(escape);
        } else if ((toggle && pauseByKey) || (focusLost && pauseByFocus)) {
            pauseAfter = true;
            OverlayHoldFrame(); // this frame's picture stays behind "Paused"
        }

        if (!InputBeginFrame())
            break; // the demo being replayed has ended
        double start = timing ? Seconds() : 0;

        currentScene();

        frameCount++;
        TraceFrame((int)frameCount);
        if (!screenshots.empty())
            TakeScreenshots();
        SoundFramePresented();
        if (timing) {
            double done = Seconds();
            if (frameCount == 1)
                firstFrameDone = done;
            frameTimes.push_back(done - start);
        }
        if (pauseAfter) {
            paused = true;
            SoundPauseAll(true);
        }
    }
    paused = false; // the sounds held are released by the shutdown
    InterruptsInLoop(false);
    if (!warnedNoPicture)
        for (const Screenshot &s : screenshots)
            if (s.frame > frameCount)
                std::fprintf(stderr, "quillmoor: warning: %s: frame %ld never ran (%ld did)\n",
                             s.path.c_str(), s.frame, frameCount);
    if (timing)
        PrintFrameTimes(Seconds() - loopStart);
    return quitCode;
}
