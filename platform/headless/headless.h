// headless.h -- the headless twins of every backend: no window, GPU or sound device
//
// Every platform's main hands these to the game for --headless; tests run on them.
#pragma once

#include <string>
#include <vector>

#include "platform/backends.h"

const Backends &HeadlessBackends(); // the three twins below

Window *HeadlessWindow();                                     // opens nothing; no key is held
Device *CreateHeadlessDevice(std::string *error = nullptr);   // records what it is asked
SoundDevice *HeadlessSoundOpen(std::string *error = nullptr); // always opens
void HeadlessWindowInjectQuit(); // for tests: as if the window's close button was pressed
// For tests: what the player does around the game, pass by pass of the frame loop.
enum {
    HEADLESS_FOCUS_LOST = -1,
    HEADLESS_FOCUS_BACK = -2,
    HEADLESS_QUIT = -3,
    HEADLESS_PAD_START = -4, // a controller's Start, pressed and let go of
    HEADLESS_CLICK = -5,     // a click of the mouse at (x, y) of the picture
    HEADLESS_POINT = -6,     // the mouse moved to (x, y)
    // HEADLESS_PAD - input: a controller's input (a PadInput) pressed and let go of
    HEADLESS_PAD = -100,
};
struct HeadlessWindowEvent {
    long pass; // the PumpEvents call it comes in, 1 the first after the script is set
    int key;   // a key (platform/keys.h) pressed and let go of, or a HEADLESS_ event above
    int x = 0, y = 0;
};
void HeadlessWindowScript(const std::vector<HeadlessWindowEvent> &events);
// For tests: keys held as the player holds them, pass after pass: each run holds its keys
// (platform/keys.h) through `passes` passes of the frame loop, the first from the next
// PumpEvents on; the last run's keys are let go of after it. With the script above.
struct HeadlessKeyRun {
    long passes;
    std::vector<int> keys;
};
void HeadlessWindowHoldKeys(const std::vector<HeadlessKeyRun> &runs);
