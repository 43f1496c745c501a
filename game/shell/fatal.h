// fatal.h -- stopping the game on an error the player cannot play past
#pragma once

[[noreturn]] void FatalError(const char *text); // fatalHook (or stderr), then exit 1
extern void (*fatalHook)(const char *text);     // set by the shell: message box, release
