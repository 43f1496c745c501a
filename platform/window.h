// window.h -- the process side of the platform: window, events, message boxes
//
// One backend per platform (platform/sdl, platform/win32, platform/web) and the headless
// twin (platform/headless: it opens nothing, no key is held and message boxes only print
// to stderr). The game holds the chosen one in `window`; it works before Create, for the
// start-up errors.
// Texts are UTF-8.
#pragma once

enum { MSG_YES = 6, MSG_NO = 7 };

struct Window {
    virtual ~Window() {}

    virtual bool Create(bool fullscreen, const char *caption) = 0; // false: the error was shown
    virtual void Destroy() = 0;
    // Handles waiting events, reporting the keys, controllers and focus to platform/keys.h;
    // true once the window was closed. F11 and Alt+Enter switch between full screen and
    // the window here, at any time; full screen shows the whole picture scaled, with black
    // bars where the screen is not 4:3.
    virtual bool PumpEvents() = 0;
    virtual int ControllerCount() = 0; // game controllers plugged in now
    virtual int AskYesNo(const char *caption, const char *text) = 0;   // MSG_YES or MSG_NO
    virtual void ShowError(const char *caption, const char *text) = 0; // message box and stderr
};

extern Window *window; // the game's one window
