// process.cpp -- POSIX: the clock, Ctrl-C and kill, the peak memory figure, where the
// content lies
#include <chrono>
#include <csignal>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/system.h"

bool IdentifyProgram(PathKey *key)
{
    // The link names the file even when it was started through another link, or renamed.
    return IdentifyPath("/proc/self/exe", key);
}

bool ContentFromPage()
{
    return false;
}

double Seconds()
{
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}

static volatile std::sig_atomic_t interrupted;
static volatile std::sig_atomic_t inLoop;
static volatile std::sig_atomic_t caught; // the signal that came in the loop

// SIGHUP (the terminal closed) ends the game as Ctrl-C and kill do.
static const int quitSignals[] = {SIGINT, SIGTERM, SIGHUP};

static void Default(int sig)
{
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigaction(sig, &sa, nullptr);
}

// The loop quits at its next frame. Should a frame never come (the game stuck in a
// call that does not return), the signal takes its default course a few seconds on, so
// the first one is never lost.
static void OnAlarm(int)
{
    Default(caught);
    raise(caught);
}

static void OnSignal(int sig)
{
    Default(sig); // a second one stops the program at once
    if (!inLoop) {
        raise(sig); // delivered, with its default action, once this handler returns
        return;
    }
    caught = sig;
    interrupted = 1;
    struct sigaction sa = {};
    sa.sa_handler = OnAlarm;
    sigaction(SIGALRM, &sa, nullptr);
    alarm(5);
}

void CatchInterrupts(bool on)
{
    struct sigaction sa = {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on ? OnSignal : SIG_DFL;
    if (on)
        interrupted = 0;
    for (int sig : quitSignals)
        sigaction(sig, &sa, nullptr);
    // A reader gone from the other end of an output pipe makes the write fail, and the
    // failure is reported, instead of killing the game unannounced.
    sa.sa_handler = on ? SIG_IGN : SIG_DFL;
    sigaction(SIGPIPE, &sa, nullptr);
}

void InterruptsInLoop(bool on)
{
    inLoop = on;
    if (!on)
        alarm(0); // the loop saw it in time
}

bool InterruptPending()
{
    return interrupted != 0;
}

void ReturnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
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
