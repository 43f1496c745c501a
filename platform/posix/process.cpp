// process.cpp -- POSIX: the clock, Ctrl-C and kill, the peak memory figure
#include <chrono>
#include <csignal>
#include <sys/resource.h>

#include "platform/system.h"

double Seconds()
{
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}

static volatile std::sig_atomic_t interrupted;
static volatile std::sig_atomic_t inLoop;

static void OnSignal(int sig)
{
    std::signal(sig, SIG_DFL);
    if (!inLoop)
        std::raise(sig);
    interrupted = 1;
}

void CatchInterrupts(bool on)
{
    if (on) {
        interrupted = 0;
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
    } else {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }
}

void InterruptsInLoop(bool on)
{
    inLoop = on;
}

bool InterruptPending()
{
    return interrupted != 0;
}

double PeakMemoryMB()
{
    struct rusage ru;
    if (getrusage(RUSAGE_SELF, &ru) != 0)
        return 0;
    return ru.ru_maxrss / 1024.0; // Linux counts kilobytes
}

void ReadProcessCounters(ProcessCounters *c)
{
    struct rusage ru;
    if (getrusage(RUSAGE_SELF, &ru) != 0) {
        *c = {0, 0, 0};
        return;
    }
    *c = {ru.ru_minflt + ru.ru_majflt, ru.ru_majflt, ru.ru_nivcsw};
}
