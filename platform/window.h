// window.h -- the process side of the platform: window, events, message boxes
//
// One backend per platform (platform/sdl, platform/win32, platform/web) and the headless
// twin (platform/headless: it opens nothing, no key is held and message boxes only print
// to stderr). The game holds the chosen one in `window`; it works before Create, for the
// start-up errors.
// Texts are UTF-8.
#pragma once

enum { MSG_YES = 6, MSG_NO = 7 };

// The player's words for what a window may fail at, in the game's language; the backend
// adds its own reason beneath.
struct WindowTexts {
    const char *error;     // the caption of an error: "ERROR"
    const char *noDisplay; // no display to show a window on
    const char *noWindow;  // a display, but no window could be made on it
};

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
    virtual void UseTexts(const WindowTexts &texts) = 0; // kept; for Create's own errors
    // Full screen on and off from the game (as F11 does), where the platform has it to
    // give: not the browser's page, whose full screen only a click or key of the player's
    // own may ask for, nor the headless twin.
    virtual bool CanSwitchScreen() = 0;
    virtual bool Fullscreen() = 0;
    virtual void SetFullscreen(bool on) = 0;
    // The language the player's system speaks, as "ja", "en", ...: two lower-case letters,
    // "en" when it cannot be told (the headless twin always says "en").
    virtual const char *Language() = 0;
};

extern Window *window; // the game's one window
