// startup.h -- start-up and shutdown, and the objects they create for the whole run
#pragma once

#include "platform/gfx.h"

extern Texture *texFire2, *texFire, *texFade, *texPushEnter, *texShade, *texTitle;
extern Light candleLight1, fireLight, candleLight2;

struct Backends;
struct Options;

// The program: options, start-up, loop and shutdown, on the platform's backends or,
// with --headless, on the headless ones. Each platform's main calls it.
int GameMain(int argc, char **argv, const Backends &platform, const Backends &headless);
int StartUp(const Options &opt, const Backends &backends); // 0, or the exit code of a failure
void ShutDown();                                           // the release sequence after the loop
[[noreturn]] void FatalError(const char *text);            // fatalHook (or stderr), then exit 1
extern void (*fatalHook)(const char *text); // set by the shell: message box, stderr, release
