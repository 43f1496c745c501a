// files.cpp -- POSIX: whether a content file is there, and which file it is
#include <cstdio>
#include <sys/stat.h>

#include "platform/system.h"

bool FileReadable(const char *path)
{
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    FILE *f = std::fopen(path, "rb");
    if (!f)
        return false;
    std::fgetc(f);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool IdentifyFile(const char *path, FileIdentity *id)
{
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    id->volume = (uint64_t)st.st_dev;
    id->file = (uint64_t)st.st_ino;
    id->size = (int64_t)st.st_size;
    id->modified = (int64_t)st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}
