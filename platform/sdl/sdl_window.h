// sdl_window.h -- what the GL device needs from the SDL window
#pragma once

struct SDL_Window;

SDL_Window *SdlWindow(); // null when headless or not created
