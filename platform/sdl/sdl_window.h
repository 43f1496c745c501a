// sdl_window.h -- the SDL window backend, and what the GL device needs from it
#pragma once

struct SDL_Window;
struct Window;

Window *SdlWindowBackend();            // the window backend on SDL
SDL_Window *SdlWindow();               // null until created
bool SdlWindowTakeExposed();           // shown, uncovered or resized since last asked
void SdlQuietMessageBoxes(bool quiet); // tests with a window: boxes go to stderr only
