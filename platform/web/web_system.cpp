// web_system.cpp -- the browser's side of platform/system.h: the page's clock, its
// memory, and no threads (content is read when it is needed; files come from posix/)
#include <emscripten.h>

#include "platform/system.h"

double Seconds()
{
    return emscripten_get_now() / 1000.0;
}

// A page has no Ctrl-C: closing the tab ends it.
void CatchInterrupts(bool) {}
void InterruptsInLoop(bool) {}
bool InterruptPending()
{
    return false;
}

// The page's memory only grows, so its size now is its peak.
double PeakMemoryMB()
{
    return (double)__builtin_wasm_memory_size(0) * 65536.0 / (1024.0 * 1024.0);
}

void ReadProcessCounters(ProcessCounters *c)
{
    *c = {0, 0, 0}; // the page tells neither
}

bool StartBackgroundJob(void (*)())
{
    return false;
}

void JoinBackgroundJob() {}
