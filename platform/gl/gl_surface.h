// gl_surface.h -- what the GL device needs from the window it draws into
//
// One implementation per window backend: platform/sdl (an OpenGL 3.3 core context in
// the SDL window, paced by vsync or a timer) and platform/web (a WebGL 2 context on
// the page's canvas, paced by the browser's frames).
#pragma once

#include <string>

bool GlSurfaceCreate(std::string *error); // context made current; false with the reason
void GlSurfaceDestroy();
// The context current again on this thread (another window's drawing, such as a message
// box, may have taken the thread); false once it or its window is gone: GL calls then
// have nowhere to go and are left out.
bool GlSurfaceMakeCurrent();
void GlSurfaceSize(int *width, int *height); // the drawable's size in pixels
bool GlSurfaceHasDepth();                    // the window's own framebuffer has depth
void GlSurfaceSetPacing(bool paced);         // 60 frames a second, or flat out
double GlSurfaceSwap();                      // shows the frame; when paced, waits: how long, in s

// Showing part of a frame and keeping the frame as it is for the next one (no swap),
// where the window can: not where vsync paces the frames. The part is in GL window
// coordinates (origin bottom left) and may be empty; pacing as GlSurfaceSwap.
bool GlSurfaceCanShowPart();
double GlSurfaceShowPart(int x, int y, int width, int height);
bool GlSurfaceLostPicture(); // the window lost what it showed (uncovered, resized) since asked
