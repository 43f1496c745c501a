// gl_device.h -- the OpenGL 3.3 device drawing into the SDL window
#pragma once

#include <string>

#include "platform/gfx.h"

// Needs WindowCreate(headless = false) first. Null with the reason in *error
// (no GL 3.3, shaders or framebuffer refused); the caller shows it and exits.
Device *CreateGLDevice(std::string *error);
