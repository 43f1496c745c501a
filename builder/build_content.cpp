// build_content.cpp -- the content builder's entry point
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "builder/content.h"

// Takes the game folder as its one argument, makes it and its subfolders, then runs the four
// builders in order; the first to return false stops the rest. Exits 0 when done, 1 on a failed
// build, 2 on bad usage.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qm_content GAME_DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    // The results of mkdir are ignored, so folders left by an earlier run do no harm.
    for (const char *sub : {"", "/XFile", "/Texture", "/Sound"})
        mkdir((dir + sub).c_str(), 0755);
    bool ok = BuildMeshes(dir) && BuildTextures(dir) && BuildSounds(dir) && BuildIcons(dir + "/..");
    if (!ok) {
        std::fprintf(stderr, "qm_content: failed to write the game's content into %s\n",
                     dir.c_str());
        return 1;
    }
    return 0;
}
