// fatal.cpp -- stopping the game on an error the player cannot play past
#include "shell/fatal.h"

#include <cstdio>
#include <cstdlib>

void (*fatalHook)(const char *text);

void FatalError(const char *text)
{
    // Once the window exists the shell's hook shows the message box (which also
    // prints to stderr) and releases the window and the sound device.
    if (fatalHook)
        fatalHook(text);
    else
        std::fprintf(stderr, "quillmoor: %s\n", text);
    std::exit(1);
}
