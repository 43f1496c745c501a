// background.cpp -- Windows: the content read-ahead on one thread at idle priority
#include <thread>
#include <windows.h>

#include "platform/system.h"

static std::thread *worker; // see platform/posix/background.cpp: never destroyed by the exit

bool StartBackgroundJob(void (*job)())
{
    if (worker)
        return false; // one job at a time
    worker = new std::thread([job] {
        // Reading ahead must not take time from the frames.
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);
        job();
    });
    return true;
}

void JoinBackgroundJob()
{
    if (!worker)
        return;
    worker->join();
    delete worker;
    worker = nullptr;
}
