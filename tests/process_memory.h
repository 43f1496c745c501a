// process_memory.h -- a process's own memory as the kernel counts it, for the memory tests
#pragma once

#include <cstdio>
#include <string>
#include <sys/types.h>

// The resident anonymous memory of a process (0: this one), in kB; -1 when unknown.
inline long AnonymousKb(pid_t pid = 0)
{
    std::string path = pid ? "/proc/" + std::to_string((long)pid) + "/status" : "/proc/self/status";
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "RssAnon: %ld", &kb) == 1)
            break;
    std::fclose(f);
    return kb;
}
