// gl_surface.cpp -- the GL device's surface in the SDL window: an OpenGL 3.3 core
// context, vsync or the timer for pacing
#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/gl/gl_pacing.h"
#include "platform/gl/gl_surface.h"
#include "platform/sdl/sdl_window.h"

static SDL_GLContext context;

bool GlSurfaceCreate(std::string *error)
{
    SDL_Window *window = SdlWindow();
    if (!window) {
        *error = "no window to draw into";
        return false;
    }
    context = SDL_GL_CreateContext(window);
    if (!context) {
        *error = std::string("the display's OpenGL driver offers no OpenGL 3.3 core profile, "
                             "which the game needs (") +
                 SDL_GetError() + ")";
        return false;
    }
    int version = epoxy_gl_version();
    if (version < 33) {
        *error = "the game needs OpenGL 3.3; the display's driver offers " +
                 std::to_string(version / 10) + "." + std::to_string(version % 10);
        GlSurfaceDestroy();
        return false;
    }
    return true;
}

void GlSurfaceDestroy()
{
    if (context)
        SDL_GL_DeleteContext(context);
    context = nullptr;
}

void GlSurfaceSize(int *width, int *height)
{
    SDL_GL_GetDrawableSize(SdlWindow(), width, height);
}

bool GlSurfaceHasDepth()
{
    int depthBits = 0;
    return SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits) == 0 && depthBits >= 24;
}

void GlSurfaceSetPacing(bool paced)
{
    PacingStart(SdlWindow(), paced);
}

double GlSurfaceSwap()
{
    double waited = PacingBeforeSwap();
    SDL_GL_SwapWindow(SdlWindow());
    PacingAfterSwap();
    return waited;
}
