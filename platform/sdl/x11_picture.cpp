// x11_picture.cpp -- the window's picture in an MIT-SHM image, scaled into it on the CPU
#include "platform/sdl/x11_picture.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>

#include "platform/sdl/x11_screen.h"

// The image the size of the window, its bars black, the picture scaled into it.
struct X11Picture {
    Display *display = nullptr;
    ::Window window = 0;
    GC gc = nullptr;
    XImage *image = nullptr;
    XShmSegmentInfo shm = {};
    bool inFlight = false; // the server may still be reading the image
    bool refused = false;  // the shared memory failed once: not tried again
    PictureRect into = {0, 0, 0, 0};
    PictureScaler scaler;
};

static X11Picture pic;

static bool X11Of(SDL_Window *window, Display **display, ::Window *xWindow)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    *display = info.info.x11.display;
    *xWindow = info.info.x11.window;
    return true;
}

// 32-bit little-endian pixels of 8-bit red, green and blue in the places GL_BGRA puts them.
static bool SameLayout(Display *d, ::Window w)
{
    XWindowAttributes a;
    // A DirectColor window (some GL visuals are) takes the same pixels through a colour
    // map that SDL sets to a straight ramp.
    if (!XGetWindowAttributes(d, w, &a) || !a.visual ||
        (a.visual->c_class != TrueColor && a.visual->c_class != DirectColor))
        return false;
    int formats = 0, bpp = 0;
    XPixmapFormatValues *f = XListPixmapFormats(d, &formats);
    for (int i = 0; f && i < formats; i++)
        if (f[i].depth == a.depth)
            bpp = f[i].bits_per_pixel;
    if (f)
        XFree(f);
    const uint16_t one = 1;
    bool littleHost = *(const uint8_t *)&one == 1;
    return (a.depth == 24 || a.depth == 32) && bpp == 32 && a.visual->red_mask == 0xFF0000 &&
           a.visual->green_mask == 0xFF00 && a.visual->blue_mask == 0xFF &&
           (ImageByteOrder(d) == LSBFirst) == littleHost;
}

bool X11PictureAvailable(SDL_Window *window)
{
    Display *d;
    ::Window w;
    return !pic.refused && X11Of(window, &d, &w) && XShmQueryExtension(d) && SameLayout(d, w);
}

static void DropImage()
{
    if (!pic.image)
        return;
    XShmDetach(pic.display, &pic.shm);
    XSync(pic.display, False); // detached before the memory goes
    XDestroyImage(pic.image);
    shmdt(pic.shm.shmaddr);
    pic.image = nullptr;
    pic.inFlight = false;
}

// A black image the size of the window, shared with the server.
static bool MakeImage(int width, int height)
{
    DropImage();
    XWindowAttributes a;
    XGetWindowAttributes(pic.display, pic.window, &a);
    pic.shm = {};
    pic.image = XShmCreateImage(pic.display, a.visual, (unsigned)a.depth, ZPixmap, nullptr,
                                &pic.shm, (unsigned)width, (unsigned)height);
    if (!pic.image)
        return false;
    size_t bytes = (size_t)pic.image->bytes_per_line * (size_t)height;
    pic.shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    void *at = pic.shm.shmid >= 0 ? shmat(pic.shm.shmid, nullptr, 0) : (void *)-1;
    if (at == (void *)-1) {
        if (pic.shm.shmid >= 0)
            shmctl(pic.shm.shmid, IPC_RMID, nullptr);
        XDestroyImage(pic.image);
        pic.image = nullptr;
        return false;
    }
    pic.shm.shmaddr = pic.image->data = (char *)at;
    pic.shm.readOnly = False;
    std::memset(at, 0, bytes);
    // A server on another machine cannot attach: its error is trapped, not fatal.
    X11TrapErrors(true, nullptr);
    Status ok = XShmAttach(pic.display, &pic.shm);
    XSync(pic.display, False);
    X11TrapErrors(false, nullptr);
    bool attached = ok && X11TakeTrappedError().empty();
    shmctl(pic.shm.shmid, IPC_RMID, nullptr); // freed once both sides let go, even on a crash
    if (!attached) {
        XDestroyImage(pic.image);
        shmdt(at);
        pic.image = nullptr;
        return false;
    }
    return true;
}

bool X11PictureShow(SDL_Window *window, const uint32_t *src, int srcW, int srcH, PictureRect into,
                    PictureRect part, bool whole)
{
    Display *d;
    ::Window w;
    if (pic.refused || !X11Of(window, &d, &w))
        return false;
    if (d != pic.display || w != pic.window) {
        X11PictureClose();
        pic.display = d;
        pic.window = w;
        pic.gc = XCreateGC(d, w, 0, nullptr);
    }
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (width <= 0 || height <= 0 || into.w <= 0 || into.h <= 0)
        return true; // minimised: nothing to show
    // The letterbox was placed in the window's size as the device last saw it; one that
    // no longer fits (the window changed in between) waits for the next frame, shown whole.
    if (into.x < 0 || into.y < 0 || into.x + into.w > width || into.y + into.h > height) {
        pic.into = {0, 0, 0, 0};
        return true;
    }
    bool fresh = !pic.image || pic.image->width != width || pic.image->height != height;
    if (fresh && !MakeImage(width, height)) {
        pic.refused = true;
        return false;
    }
    if (pic.inFlight) {
        XSync(d, False); // the server has finished reading the last picture
        pic.inFlight = false;
    }
    if (into.x != pic.into.x || into.y != pic.into.y || into.w != pic.into.w ||
        into.h != pic.into.h) {
        if (!fresh)
            std::memset(pic.image->data, 0, (size_t)pic.image->bytes_per_line * (size_t)height);
        pic.into = into;
        whole = true;
    }
    if (whole || fresh)
        part = {0, 0, srcW, srcH};
    ScalerSetUp(&pic.scaler, srcW, srcH, into.w, into.h);
    PictureRect out = ScaledPart(pic.scaler, part);
    uint32_t *at = (uint32_t *)pic.image->data +
                   (size_t)into.y * (size_t)(pic.image->bytes_per_line / 4) + into.x;
    ScalePicture(&pic.scaler, src, srcW, true, at, pic.image->bytes_per_line / 4, out);
    if (whole || fresh)
        XShmPutImage(d, w, pic.gc, pic.image, 0, 0, 0, 0, (unsigned)width, (unsigned)height, False);
    else if (out.w > 0 && out.h > 0)
        XShmPutImage(d, w, pic.gc, pic.image, into.x + out.x, into.y + out.y, into.x + out.x,
                     into.y + out.y, (unsigned)out.w, (unsigned)out.h, False);
    XFlush(d);
    pic.inFlight = true;
    return true;
}

void X11PictureClose()
{
    DropImage();
    if (pic.gc)
        XFreeGC(pic.display, pic.gc);
    pic.gc = nullptr;
    pic.display = nullptr;
    pic.window = 0;
    pic.into = {0, 0, 0, 0};
}
