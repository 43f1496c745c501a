// window_pixels.cpp -- what the SDL window shows, read from the X server (away from the
// game's headers: Xlib has a Window of its own)
#include "tests/platform/gl/window_pixels.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Copies the current GL window's pixels from the X server into an RGBA image, returning false with
// the image untouched if there is no X11 window or the read fails.
bool ReadWindowPixels(Image *out)
{
    SDL_Window *window = SDL_GL_GetCurrentWindow();
    SDL_SysWMinfo info;
    // SDL compares this version with its own, so it must be filled in before the query.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    XImage *img = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, (unsigned)w,
                            (unsigned)h, AllPlanes, ZPixmap);
    if (!img)
        return false;
    out->width = w;
    out->height = h;
    out->rgba.resize((size_t)w * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            unsigned long p = XGetPixel(img, x, y);
            uint8_t *d = &out->rgba[((size_t)y * w + x) * 4];
            // Shifts by the mask's trailing zeros: mask 0xFF0000 has 16, so 0x102030 gives 0x10.
            // This presumes 8-bit channels.
            d[0] = (uint8_t)((p & img->red_mask) >> __builtin_ctzl(img->red_mask));
            d[1] = (uint8_t)((p & img->green_mask) >> __builtin_ctzl(img->green_mask));
            d[2] = (uint8_t)((p & img->blue_mask) >> __builtin_ctzl(img->blue_mask));
            d[3] = 255;
        }
    XDestroyImage(img);
    return true;
}
