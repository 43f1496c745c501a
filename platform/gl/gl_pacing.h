// gl_pacing.h -- 60 frames per second on any display
#pragma once

struct SDL_Window;

// Picks vsync where the window's display runs at 60 Hz and the driver honours it (and
// mayVsync), else a timer; call before each swap.
void PacingStart(SDL_Window *window, bool paced, bool mayVsync = true);
double PacingBeforeSwap(); // the seconds it waited
void PacingAfterSwap();
bool PacingUsesVsync();
