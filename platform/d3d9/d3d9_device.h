// d3d9_device.h -- the drawing device on Direct3D 9, in the Win32 window
#pragma once

#include <string>

#include "platform/gfx.h"

// Needs the window created first. Null with the reason in *error.
Device *CreateD3D9Device(std::string *error);
