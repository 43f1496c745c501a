// gl_present.h -- the offscreen picture drawn scaled into the window by OpenGL
//
// As platform/shared/picture_scale.h scales it on the CPU: each screen pixel takes the
// picture's pixels under it by how much of it each covers, so edges stay sharp and no
// pixel comes out wider than the others.
#pragma once

struct ScreenRect;

// Draws the texture (srcW x srcH, filtered linearly, clamped at its edges) into `into`
// (GL window coordinates) of the window's framebuffer, which must be bound. Leaves the
// program, vertex array, blending, depth test, culling and scissor changed: the caller
// puts its own back. False when its shaders cannot be built.
bool DrawScaledPicture(unsigned texture, int srcW, int srcH, const ScreenRect &into);
void ReleaseScaledPicture(); // before the context goes
