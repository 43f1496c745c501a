// pacing.cpp -- Windows: 60 frames a second from the performance counter
//
// Present does not wait for the retrace (the device presents at once, so every display
// and every refresh rate plays at the same pace); the game waits here instead: a
// sleep with the system timer at 1 ms to within 2 ms of the tick, then a short spin.
// A late frame starts the count afresh, so a slow frame is not caught up.
#include <windows.h>

#include "platform/win32/win32_window.h"

static bool pacing;
static LARGE_INTEGER frequency, next;

void PacingStart(bool on)
{
    if (on == pacing)
        return;
    pacing = on;
    if (on) {
        timeBeginPeriod(1);
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&next);
    } else {
        timeEndPeriod(1);
    }
}

void PacingWait()
{
    if (!pacing)
        return;
    const LONGLONG tick = frequency.QuadPart / 60;
    next.QuadPart += tick;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    if (now.QuadPart >= next.QuadPart) { // late: no catching up
        next = now;
        return;
    }
    for (;;) {
        LONGLONG left = next.QuadPart - now.QuadPart;
        if (left <= 0)
            break;
        LONGLONG ms = left * 1000 / frequency.QuadPart;
        if (ms > 2)
            Sleep((DWORD)(ms - 2));
        else
            YieldProcessor();
        QueryPerformanceCounter(&now);
    }
}
