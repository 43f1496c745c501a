// gl_device.h -- the OpenGL 3.3 (or WebGL 2) device drawing into the window
#pragma once

#include <string>

#include "platform/gfx.h"

// Before the window: caps the threads of Mesa's software rasteriser at six and at the CPUs
// the process may use, unless the player has chosen a number (LP_NUM_THREADS). Other
// drivers ignore it.
void GlLimitSoftwareThreads();

// Needs the SDL window created first. Null with the reason in *error
// (no GL 3.3, shaders or framebuffer refused); the caller shows it and exits.
Device *CreateGLDevice(std::string *error);

struct ScreenRect {
    int x, y, w, h; // GL window coordinates: y from the bottom
};

// Where Present puts the game's 640 x 480 picture in a window of this size.
ScreenRect LetterboxRect(int windowWidth, int windowHeight);
