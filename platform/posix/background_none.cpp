// background_none.cpp -- the synchronous twin, for the browser: no thread; the caller reads
// the content itself (assets/content_cache.h)
#include "platform/system.h"

bool StartBackgroundJob(void (*)())
{
    return false;
}

void JoinBackgroundJob() {}
