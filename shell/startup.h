// startup.h -- start-up and shutdown, and the objects they create for the whole run
#pragma once

#include "platform/gfx.h"

extern Texture *texFire2, *texFire, *texFade, *texPushEnter, *texShade, *texTitle;
extern Light candleLight1, fireLight, candleLight2;

int GameMain(int argc, char **argv);     // the program: options, start-up, loop, shutdown
[[noreturn]] void FatalError(const char *text);  // stderr, then fatalHook, then exit 1
extern void (*fatalHook)(const char *text);     // set by the shell: message box and release
