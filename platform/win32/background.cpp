// background.cpp -- Windows: the read-ahead thread's priority
#include "platform/shared/background.h"

#include <windows.h>

void SetLowestThreadPriority()
{
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);
}
