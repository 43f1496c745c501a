// gl_pacing.cpp -- 60 frames per second: vsync on 60 Hz displays, a precise wait elsewhere
#include "platform/gl/gl_pacing.h"

#include <SDL.h>
#include <cerrno>
#include <time.h>

static const double kFrame = 1.0 / 60.0;

static SDL_Window *pacedWindow;
static bool pacingOn, vsyncOn, vsyncAllowed;
static double nextTick;   // when the timer lets the next frame be shown
static double vsyncSince; // start of the current vsync check
static int vsyncFrames;   // frames since vsyncSince
static int framesSinceDisplayCheck;
static int checkedDisplay = -1, checkedRate = -1; // what the mode was chosen for

static double Now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// Sleeps until the tick itself. Waking a little late does not add up, as the ticks keep
// 1/60 s apart; spinning through the last stretch instead cost a tenth of a core.
static void WaitUntil(double t)
{
    timespec ts;
    ts.tv_sec = (time_t)t;
    ts.tv_nsec = (long)((t - (double)ts.tv_sec) * 1e9);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

static void CurrentDisplay(int *index, int *rate)
{
    *index = SDL_GetWindowDisplayIndex(pacedWindow);
    SDL_DisplayMode mode;
    *rate = *index >= 0 && SDL_GetCurrentDisplayMode(*index, &mode) == 0 ? mode.refresh_rate : 0;
}

static void ChooseMode()
{
    vsyncOn = false;
    CurrentDisplay(&checkedDisplay, &checkedRate);
    // 59.94 Hz reports 59 or 60.
    if (pacingOn && vsyncAllowed && checkedRate >= 59 && checkedRate <= 61)
        vsyncOn = SDL_GL_SetSwapInterval(1) == 0;
    if (!vsyncOn)
        SDL_GL_SetSwapInterval(0);
    vsyncSince = Now();
    vsyncFrames = 0;
    nextTick = 0;
}

void PacingStart(SDL_Window *window, bool paced, bool mayVsync)
{
    pacedWindow = window;
    pacingOn = paced;
    vsyncAllowed = mayVsync;
    framesSinceDisplayCheck = 0;
    ChooseMode();
}

bool PacingUsesVsync()
{
    return vsyncOn;
}

double PacingBeforeSwap()
{
    if (!pacingOn || vsyncOn)
        return 0;
    double now = Now();
    double waited = 0;
    if (nextTick == 0 || now > nextTick + kFrame) {
        nextTick = now; // first frame, or a slow one: no catching up
    } else {
        WaitUntil(nextTick);
        waited = Now() - now;
    }
    nextTick += kFrame;
    return waited;
}

void PacingAfterSwap()
{
    if (!pacingOn)
        return;
    // The window may have moved to a display with another refresh rate.
    if (++framesSinceDisplayCheck >= 60) {
        framesSinceDisplayCheck = 0;
        int index, rate;
        CurrentDisplay(&index, &rate);
        if (index != checkedDisplay || rate != checkedRate)
            ChooseMode();
    }
    if (!vsyncOn)
        return;
    // Some drivers accept a swap interval and do not wait; then fall back to the timer.
    if (++vsyncFrames == 30) {
        if (Now() - vsyncSince < 30 * (1.0 / 75.0)) {
            vsyncOn = false;
            SDL_GL_SetSwapInterval(0);
            nextTick = 0;
        }
        vsyncSince = Now();
        vsyncFrames = 0;
    }
}
