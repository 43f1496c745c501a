// background_none.cpp -- the synchronous twin: no threads, content is read when it is needed
#include "platform/system.h"

bool StartBackgroundJob(void (*)())
{
    return false;
}

void JoinBackgroundJob() {}
