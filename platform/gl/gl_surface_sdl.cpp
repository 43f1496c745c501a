// gl_surface.cpp -- the GL device's surface in the SDL window: an OpenGL 3.3 core
// context, vsync or the timer for pacing
#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <epoxy/gl.h>
#include <string>
#include <thread>

#include "platform/gl/gl_glx.h"
#include "platform/gl/gl_pacing.h"
#include "platform/gl/gl_surface.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/x11_screen.h"

static SDL_GLContext context;

// llvmpipe starts one thread per CPU. A 640 x 480 picture is 80 of its tiles, and past six
// threads the frames come no sooner while the waking and parking of the rest cost up to
// half as much CPU again. The driver reads the variable when the window's display opens.
void GlLimitSoftwareThreads()
{
    const unsigned kThreads = 6;
    if (std::thread::hardware_concurrency() > kThreads)
        setenv("LP_NUM_THREADS", std::to_string(kThreads).c_str(), 0);
}

bool GlSurfaceCreate(std::string *error)
{
    SDL_Window *window = SdlWindow();
    if (!window) {
        *error = "no window to draw into";
        return false;
    }
    X11TrapErrors(true, nullptr);
    context = SDL_GL_CreateContext(window);
    X11TrapErrors(false, window);
    std::string xError = X11TakeTrappedError();
    if (!context || !xError.empty()) {
        *error = std::string("OpenGL 3.3 could not be started: the display's OpenGL driver offers "
                             "no OpenGL 3.3 core profile, which the game needs (") +
                 (xError.empty() ? SDL_GetError() : xError.c_str()) + ")";
        GlSurfaceDestroy();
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

bool GlSurfaceMakeCurrent()
{
    SDL_Window *window = SdlWindow();
    return context && window && SDL_GL_MakeCurrent(window, context) == 0;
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

static int copySubBuffer = -1; // the window can show part of a frame; -1: not asked yet

bool GlSurfaceCanShowPart()
{
    if (copySubBuffer < 0) {
        const char *driver = SDL_GetCurrentVideoDriver();
        copySubBuffer = driver && std::strcmp(driver, "x11") == 0 && context && GlxCanCopyPart();
    }
    // With vsync the swap paces the frames, and a copy would show them torn.
    return copySubBuffer == 1 && !PacingUsesVsync();
}

double GlSurfaceShowPart(int x, int y, int width, int height)
{
    double waited = PacingBeforeSwap();
    if (width > 0 && height > 0)
        GlxCopyPart(x, y, width, height);
    else
        glFlush();
    PacingAfterSwap();
    return waited;
}

bool GlSurfaceLostPicture()
{
    return SdlWindowTakeExposed();
}
