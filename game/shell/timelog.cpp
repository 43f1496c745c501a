// timelog.cpp -- start-up's steps and the gaps between frames, when asked for
#include "shell/timelog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/system.h"

// Times start-up and frame pacing against one clock and prints the results to stderr. TimeLogStart
// must come first, as it clears the shared record, takes the zero time and reads the two switches.
// Start-up's stamps then pile up until the first presented frame prints or drops them, while frame
// gaps are gathered from the second frame on and summed up by TimeLogEnd.
struct StepTime {
    const char *done;
    double at; // seconds from the start
};

struct LateFrame {
    long frame;
    double gap; // seconds since the frame before
};

struct TimeLog {
    bool steps, allSteps, gaps;
    double start;
    std::vector<StepTime> stepTimes;
    bool stepsPrinted;
    long frames;
    double lastShown, longestGap;
    long late;
    std::vector<LateFrame> lateFrames; // the first kListed of them
};

static TimeLog tl;
static const double kFrame = 1.0 / 60.0;
static const double kSlowStep = 1.0;
static const size_t kListed = 20;

void TimeLogStart()
{
    tl = TimeLog();
    tl.start = Seconds();
    const char *s = std::getenv("QM_STARTUP_LOG");
    tl.steps = s && *s && std::strcmp(s, "0") != 0;
    // The test of tl.steps comes first because s may be null.
    tl.allSteps = tl.steps && std::strcmp(s, "all") == 0;
    const char *g = std::getenv("QM_FRAME_GAPS");
    tl.gaps = g && *g && std::strcmp(g, "0") != 0;
    if (tl.steps)
        tl.stepTimes.reserve(32);
    if (tl.gaps)
        tl.lateFrames.reserve(kListed);
}

void TimeLogStep(const char *done)
{
    if (tl.steps && !tl.stepsPrinted)
        tl.stepTimes.push_back({done, Seconds() - tl.start});
}

// At the first frame shown, the steps up to it, if one was slow or all were asked for.
static void PrintSteps()
{
    // Set even when nothing gets printed, so later calls of TimeLogStep add nothing.
    tl.stepsPrinted = true;
    double before = 0, slowest = 0;
    for (const StepTime &s : tl.stepTimes) {
        // Stamps count from the start, so a step's length is the difference from the one before:
        // stamps 0.2, 0.5 and 1.7 give 0.2, 0.3 and 1.2, and the last makes the list print.
        slowest = std::max(slowest, s.at - before);
        before = s.at;
    }
    if (!tl.allSteps && slowest <= kSlowStep)
        return;
    std::fprintf(stderr, "quillmoor: start-up, seconds from the start and for the step:\n");
    before = 0;
    for (const StepTime &s : tl.stepTimes) {
        std::fprintf(stderr, "  %8.3f %8.3f  %s%s\n", s.at, s.at - before, s.done,
                     s.at - before > kSlowStep ? "  <- slow" : "");
        before = s.at;
    }
}

void TimeLogFramePresented()
{
    if (!tl.steps && !tl.gaps)
        return;
    double now = Seconds();
    tl.frames++;
    if (tl.steps && !tl.stepsPrinted) {
        tl.stepTimes.push_back({"first frame shown", now - tl.start});
        PrintSteps();
    }
    if (!tl.gaps)
        return;
    // The first frame has no predecessor; it only sets lastShown.
    if (tl.frames > 1) {
        double gap = now - tl.lastShown;
        tl.longestGap = std::max(tl.longestGap, gap);
        // The limit is 25 ms: a gap of 33 ms counts as late, one of 17 ms does not.
        if (gap >= 1.5 * kFrame) {
            tl.late++;
            if (tl.lateFrames.size() < kListed)
                tl.lateFrames.push_back({tl.frames, gap});
        }
    }
    tl.lastShown = now;
}

void TimeLogEnd()
{
    if (!tl.gaps)
        return;
    std::fprintf(stderr,
                 "quillmoor: %ld frames shown, %ld of them half a frame or more late, longest gap "
                 "%.1f ms\n",
                 tl.frames, tl.late, tl.longestGap * 1000);
    // Holds the earliest late frames only, so the longest gap may not be among them.
    for (const LateFrame &f : tl.lateFrames)
        std::fprintf(stderr, "  frame %ld: %.1f ms after the one before\n", f.frame, f.gap * 1000);
}
