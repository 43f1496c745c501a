// box.h -- the SDL backend's message boxes
#pragma once

#include <SDL.h>

// Shows the text (lines split at '\n') in a box captioned `caption`, marked as a question
// or an error, with buttons labelled left to right; returns the index of the one chosen
// (`cancel` for Escape or the close button), or -1 when no box can be shown. SDL's video
// must be started.
int SdlBox(bool question, const char *caption, const char *text, const char *const *labels,
           int buttons, int defaultButton, int cancel);
