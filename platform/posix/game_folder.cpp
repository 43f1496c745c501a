// game_folder.cpp -- POSIX: the installed game folder, found from the program's own place
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system.h"

#ifdef QM_GAME_FOLDER
// A game folder has all three; a folder that merely holds one of the names is not one.
static bool HoldsContent(const std::string &folder)
{
    struct stat st;
    for (const char *sub : {"/XFile", "/Texture", "/Sound"})
        if (stat((folder + sub).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
    return true;
}
#endif

std::string InstalledGameFolder()
{
#ifdef QM_GAME_FOLDER
    if (HoldsContent("."))
        return "";
    // The program itself, links followed: /usr/games/quillmoor, or PREFIX/bin/quillmoor.
    char program[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", program, sizeof program - 1);
    if (n <= 0)
        return "";
    program[n] = '\0';
    char *slash = std::strrchr(program, '/');
    if (!slash)
        return "";
    *slash = '\0';
    // QM_GAME_FOLDER: where the install puts the game folder, from the program's folder.
    std::string folder = std::string(program) + "/" QM_GAME_FOLDER;
    char *real = realpath(folder.c_str(), nullptr);
    if (!real)
        return "";
    folder = real;
    std::free(real);
    return HoldsContent(folder) ? folder : "";
#else
    return "";
#endif
}

bool EnterFolder(const std::string &folder, std::string *why)
{
    if (chdir(folder.c_str()) == 0)
        return true;
    *why = std::strerror(errno);
    return false;
}

std::string AbsolutePath(const std::string &path)
{
    if (path.empty() || path[0] == '/')
        return path;
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here))
        return path;
    return std::string(here) + "/" + path;
}
