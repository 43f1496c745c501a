// x11_screen.h -- full screen on an X server where no window manager acts on the request,
// and the X errors the game lives through
#pragma once

#include <SDL.h>

// When the window is on X11 and no window manager has announced itself, moves and sizes
// it to r itself (raised when `raise`) and returns true; otherwise leaves it to the
// window manager and returns false.
bool X11PlaceIfUnmanaged(SDL_Window *window, const SDL_Rect &r, bool raise);

// From here on an X error about a message sent to a window that is gone (the start-up
// question's box, just closed, while a message for it was on its way) is let pass. Any
// other X error takes the course it had, which for Xlib's own is to end the program.
void X11SurviveVanishedWindows();
