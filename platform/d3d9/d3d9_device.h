// d3d9_device.h -- the drawing device on Direct3D 9, in the Win32 window
#pragma once

#include <string>

#include "platform/gfx.h"

// Starts Direct3D's own start-up on a thread, for CreateD3D9Device to take over.
void PrepareD3D9();

// Needs the window created first. Null with the reason in *error.
Device *CreateD3D9Device(std::string *error);
