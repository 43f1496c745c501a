// x11_picture.h -- a picture shown in the SDL window through X shared memory, scaled on the CPU
//
// With a software OpenGL driver the driver's own scaled copy into a full-screen window is
// the dearest pass of the frame (about 5 ns a screen pixel, more than the game's picture
// itself at 1920 x 1080). Read back and scaled here, it costs a tenth of that.
#pragma once

#include <cstdint>

#include "platform/shared/picture_scale.h"

struct SDL_Window;

// The window is on an X server that shares memory with the game and takes 32-bit pixels
// laid out as OpenGL's GL_BGRA: the picture can go this way.
bool X11PictureAvailable(SDL_Window *window);

// Shows the picture (srcW x srcH, GL_BGRA, bottom row first) scaled into `into` (window
// coordinates, top row first), the rest of the window black. Only the picture's `part`
// (top-first rows) is scaled anew; whole puts the window's whole picture up again.
// False when the picture cannot be shown (the shared memory refused): use another way.
bool X11PictureShow(SDL_Window *window, const uint32_t *src, int srcW, int srcH, PictureRect into,
                    PictureRect part, bool whole);

void X11PictureClose(); // lets go of the shared memory
