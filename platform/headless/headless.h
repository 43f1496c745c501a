// headless.h -- the headless twins of every backend: no window, GPU or sound device
//
// Every platform's main hands these to the game for --headless; tests run on them.
#pragma once

#include <string>

#include "platform/backends.h"

const Backends &HeadlessBackends(); // the three twins below

Window *HeadlessWindow();                                     // opens nothing; keys stay up
Device *CreateHeadlessDevice(std::string *error = nullptr);   // records what it is asked
SoundDevice *HeadlessSoundOpen(std::string *error = nullptr); // always opens
void HeadlessWindowInjectQuit(); // for tests: as if the window's close button was pressed
