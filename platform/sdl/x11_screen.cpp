// x11_screen.cpp -- full screen on an X server where no window manager acts on the request,
// and the X errors the game lives through
//
// SDL asks the window manager for full screen and reports the screen's size at once; with
// no window manager the X window keeps its own size. Kept apart from window.cpp, whose
// Window is not Xlib's.
#include "platform/sdl/x11_screen.h"

#include <SDL_syswm.h>
#include <X11/Xproto.h>
#include <string>

static bool Managed(Display *d)
{
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    bool managed = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type,
                                      &format, &count, &after, &data) == Success &&
                   data && count == 1;
    if (data)
        XFree(data);
    return managed;
}

bool X11PlaceIfUnmanaged(SDL_Window *window, const SDL_Rect &r, bool raise)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display *d = info.info.x11.display;
    if (Managed(d))
        return false;
    XMoveResizeWindow(d, info.info.x11.window, r.x, r.y, (unsigned)r.w, (unsigned)r.h);
    if (raise)
        XRaiseWindow(d, info.info.x11.window);
    XFlush(d);
    return true;
}

static XErrorHandler earlier;
static bool trapping;
static std::string trapped; // the first error while trapping

static int OnXError(Display *d, XErrorEvent *e)
{
    if (trapping) {
        if (trapped.empty()) {
            char text[160] = "";
            XGetErrorText(d, e->error_code, text, sizeof text);
            trapped = std::string(text) + ", X request " + std::to_string(e->request_code) + "." +
                      std::to_string(e->minor_code);
        }
        return 0;
    }
    if (e->error_code == BadWindow && e->request_code == X_SendEvent)
        return 0;
    return earlier ? earlier(d, e) : 0;
}

void X11TrapErrors(bool on, SDL_Window *window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!on && window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        XSync(info.info.x11.display, False); // the answers to what was asked, errors with them
    trapping = on;
}

std::string X11TakeTrappedError()
{
    std::string e = trapped;
    trapped.clear();
    return e;
}

void X11SurviveVanishedWindows()
{
    XErrorHandler was = XSetErrorHandler(OnXError);
    if (was != OnXError)
        earlier = was;
}
