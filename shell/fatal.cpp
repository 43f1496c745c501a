// fatal.cpp -- stopping the game on an error the player cannot play past
#include <cstdio>
#include <cstdlib>

#include "shell/startup.h"

void (*fatalHook)(const char *text);

void FatalError(const char *text)
{
    std::fprintf(stderr, "quillmoor: %s\n", text);
    // The shell shows the message box and releases the window and sound device.
    if (fatalHook)
        fatalHook(text);
    std::exit(1);
}
