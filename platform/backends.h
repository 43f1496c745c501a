// backends.h -- one platform's backends, as its main hands them to the game
//
// Each platform's main names its own backends and the headless twins; --headless picks
// the twins at run time, on every platform.
#pragma once

#include <string>

struct Device;
struct SoundDevice;
struct Window;

struct Backends {
    Window *window;                                // used from the start, for message boxes
    Device *(*createDevice)(std::string *error);   // after window->Create; null and why
    SoundDevice *(*openSound)(std::string *error); // null and why: the game runs silent
    // Where the device's own start-up takes long, begins it early (once the options ask
    // for a window), to run beside the first steps; may be null.
    void (*prepareDevice)() = nullptr;
};
