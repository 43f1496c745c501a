// x11_screen.h -- full screen on an X server where no window manager acts on the request
#pragma once

#include <SDL.h>

// When the window is on X11 and no window manager has announced itself, moves and sizes
// it to r itself (raised when `raise`) and returns true; otherwise leaves it to the
// window manager and returns false.
bool X11PlaceIfUnmanaged(SDL_Window *window, const SDL_Rect &r, bool raise);
