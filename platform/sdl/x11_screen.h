// x11_screen.h -- full screen on an X server where no window manager acts on the request,
// and the X errors the game lives through
#pragma once

#include <SDL.h>
#include <string>

// When the window is on X11 and no window manager has announced itself, moves and sizes
// it to r itself (raised when `raise`) and returns true; otherwise leaves it to the
// window manager and returns false.
bool X11PlaceIfUnmanaged(SDL_Window *window, const SDL_Rect &r, bool raise);

// From here on an X error about a message sent to a window that is gone (the start-up
// question's box, just closed, while a message for it was on its way) is let pass. Any
// other X error takes the course it had, which for Xlib's own is to end the program.
// Called before SDL's video starts, so that SDL, which puts back the handler it found
// when its video ends, puts back this one; harmless where the display is not X11.
void X11SurviveVanishedWindows();

// While the display's OpenGL comes up (its driver loaded as the window is made, the
// context made), an X error would end the program with Xlib's raw report; trapped, it is
// noted instead, for the game to say what failed. Off first waits for the display's
// answers to what was sent, so their errors are in.
void X11TrapErrors(bool on, SDL_Window *window);
std::string X11TakeTrappedError(); // the first error trapped since last asked; empty: none
