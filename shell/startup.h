// startup.h -- start-up and shutdown, and the objects they create for the whole run
#pragma once

#include "platform/gfx.h"

extern Texture *texFire2, *texFire, *texFade, *texPushEnter, *texShade, *texTitle;
extern Light candleLight1, fireLight, candleLight2;

struct Options;

int GameMain(int argc, char **argv);            // the program: options, start-up, loop, shutdown
int StartUp(const Options &opt);                // 0, or the exit code of a failed start-up
void ShutDown();                                // the release sequence after the loop
[[noreturn]] void FatalError(const char *text); // fatalHook (or stderr), then exit 1
extern void (*fatalHook)(const char *text);     // set by the shell: message box, stderr, release
