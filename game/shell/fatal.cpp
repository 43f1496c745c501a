// fatal.cpp -- stopping the game on an error the player cannot play past
#include "shell/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/printable.h"

void (*fatalHook)(const char *text);

void FatalError(const char *text)
{
    // Once the window exists the shell's hook shows the message box (which also
    // prints to stderr) and releases the window and the sound device.
    // What failed is often named by a file's own bytes.
    std::string shown = Printable(text);
    if (fatalHook)
        fatalHook(shown.c_str());
    else
        std::fprintf(stderr, "quillmoor: %s\n", shown.c_str());
    std::exit(1);
}
