// web_gl_surface.cpp -- the GL device's surface in the page: a WebGL 2 context on the
// canvas, paced at 60 frames a second by the browser's animation frames
#include <GLES3/gl3.h>
#include <cstdint>
#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/gl/gl_surface.h"
#include "platform/web/web_page.h"

static EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context;
static bool pacing = true;
static double nextTick; // ms on the page's clock; 0: not started
static const double kFrameMs = 1000.0 / 60.0;
// An animation frame this close before the tick runs the frame: the display's frames
// and our ticks drift against each other, and waiting a whole display frame for the
// last millisecond would drop one.
static const double kSlackMs = 4.0;
// A piece of idle work starts only with this much time left before the tick: reading and
// parsing one file takes a few milliseconds here.
static const double kIdleMs = 8.0;
static bool (*idleWork)();

void WebSetIdleWork(bool (*step)())
{
    idleWork = step;
}

bool GlSurfaceCreate(std::string *error)
{
    if (!context) {
        EmscriptenWebGLContextAttributes a;
        emscripten_webgl_init_context_attributes(&a);
        a.majorVersion = 2;
        a.minorVersion = 0;
        a.alpha = EM_FALSE;
        a.depth = EM_TRUE;
        a.stencil = EM_FALSE;
        a.antialias = EM_FALSE;
        a.premultipliedAlpha = EM_FALSE;
        a.preserveDrawingBuffer = EM_FALSE;
        context = emscripten_webgl_create_context("#canvas", &a);
        if (context <= 0) {
            context = 0;
            *error = "this browser offers no WebGL 2, which the game needs";
            return false;
        }
    }
    // The page keeps the canvas at the picture's own size and scales it itself.
    emscripten_set_canvas_element_size("#canvas", 640, 480);
    emscripten_webgl_make_context_current(context);
    nextTick = 0;
    return true;
}

// The page keeps its context for the next game on the same canvas.
void GlSurfaceDestroy() {}

bool GlSurfaceMakeCurrent()
{
    return context && emscripten_webgl_make_context_current(context) == EMSCRIPTEN_RESULT_SUCCESS;
}

void GlSurfaceSize(int *width, int *height)
{
    emscripten_get_canvas_element_size("#canvas", width, height);
}

bool GlSurfaceHasDepth()
{
    return true;
}

void GlSurfaceSetPacing(bool paced)
{
    pacing = paced;
    nextTick = 0;
}

double GlSurfaceSwap()
{
    WebPageFramePresented();
    // The browser shows the canvas when the game hands it its turn. Flat out, the
    // frame is first waited for (reading a pixel back waits for the drawing itself, where
    // glFinish does not): the browser's GPU process would otherwise take the work of many
    // frames in one go, and the frame times would say nothing.
    if (!pacing) {
        uint8_t pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        WebYield();
        return 0;
    }
    double now = emscripten_get_now();
    if (nextTick == 0 || now > nextTick + kFrameMs)
        nextTick = now; // the first frame, or a slow one: no catching up
    while (idleWork && emscripten_get_now() < nextTick - kIdleMs && idleWork()) {
    }
    WebWaitFrame(nextTick - kSlackMs);
    nextTick += kFrameMs;
    return (emscripten_get_now() - now) / 1000;
}

// The browser composites the canvas as a whole.
bool GlSurfaceCanShowPart()
{
    return false;
}

double GlSurfaceShowPart(int, int, int, int)
{
    return GlSurfaceSwap();
}

bool GlSurfaceLostPicture()
{
    return false;
}
