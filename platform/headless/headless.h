// headless.h -- the headless twins of every backend: no window, GPU or sound device
//
// Every platform's main hands these to the game for --headless; tests run on them.
#pragma once

#include <string>
#include <vector>

#include "platform/backends.h"

const Backends &HeadlessBackends(); // the three twins below

Window *HeadlessWindow();                                     // opens nothing; keys stay up
Device *CreateHeadlessDevice(std::string *error = nullptr);   // records what it is asked
SoundDevice *HeadlessSoundOpen(std::string *error = nullptr); // always opens
void HeadlessWindowInjectQuit(); // for tests: as if the window's close button was pressed
// For tests: what the player does around the game, pass by pass of the frame loop.
enum { HEADLESS_FOCUS_LOST = -1, HEADLESS_FOCUS_BACK = -2, HEADLESS_QUIT = -3 };
struct HeadlessWindowEvent {
    long pass; // the PumpEvents call it comes in, 1 the first after the script is set
    int vk;    // a key pressed (for KeyPresses), or one of the HEADLESS_ events above
};
void HeadlessWindowScript(const std::vector<HeadlessWindowEvent> &events);
