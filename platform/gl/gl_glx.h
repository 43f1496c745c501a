// gl_glx.h -- the one GLX call the SDL surface makes itself (apart from SDL_Window's
// header: Xlib has a Window of its own)
#pragma once

// GLX_MESA_copy_sub_buffer: part of the current context's back buffer copied into its
// window, the back buffer left as it is.
bool GlxCanCopyPart(); // the current context's display offers it
void GlxCopyPart(int x, int y, int width, int height);
