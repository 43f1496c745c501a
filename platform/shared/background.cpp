// background.cpp -- the content read-ahead on one thread
//
// At the thread's own priority: start-up waits for every file it reads, and at the lowest
// one a busy machine starved the very thread start-up was waiting for (starts of seconds;
// with every CPU taken by other work, ten). Once start-up is done it has nothing to read.
#include <thread>

#include "platform/system.h"

// Made on first use and never destroyed by the exit: whoever started the job joins it
// from their own exit handler, whatever order the exit destroys objects in.
static std::thread *worker;

bool StartBackgroundJob(void (*job)())
{
    if (worker)
        return false; // one job at a time
    worker = new std::thread(job);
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
