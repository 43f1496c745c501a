// gl_glx.cpp -- GLX_MESA_copy_sub_buffer for the SDL surface, through libepoxy
#include "platform/gl/gl_glx.h"

#include <epoxy/glx.h>

// Copies a rectangle of the back buffer into the window of the current GLX context; GlxCopyPart
// relies on GlxCanCopyPart having returned true for that context.
bool GlxCanCopyPart()
{
    Display *display = glXGetCurrentDisplay();
    return display && glXGetCurrentDrawable() &&
           epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_copy_sub_buffer");
}

void GlxCopyPart(int x, int y, int width, int height)
{
    glXCopySubBufferMESA(glXGetCurrentDisplay(), glXGetCurrentDrawable(), x, y, width, height);
}
