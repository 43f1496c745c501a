// window_pixels.h -- what the SDL window shows on the X server, read back
#pragma once

#include "core/image.h"

// The picture in the game's window as the X server has it, top row first, RGBA with an
// opaque alpha; false where the window is not an X11 one.
bool ReadWindowPixels(Image *out);
