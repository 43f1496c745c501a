// background.cpp -- the content read-ahead on one thread at the lowest priority
#include "platform/shared/background.h"

#include <thread>

#include "platform/system.h"

// Made on first use and never destroyed by the exit: whoever started the job joins it
// from their own exit handler, whatever order the exit destroys objects in.
static std::thread *worker;

bool StartBackgroundJob(void (*job)())
{
    if (worker)
        return false; // one job at a time
    worker = new std::thread([job] {
        SetLowestThreadPriority(); // reading ahead must not take time from the frames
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
