// background.cpp -- POSIX: the read-ahead thread's priority
#include "platform/shared/background.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

void SetLowestThreadPriority()
{
    // Linux gives each thread its own nice value.
    setpriority(PRIO_PROCESS, (id_t)syscall(SYS_gettid), 19);
}
