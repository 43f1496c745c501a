// window.h -- the process side of the platform: window, events, keyboard, message boxes
//
// One backend per platform (platform/sdl, platform/win32, platform/web) and the headless
// twin (platform/headless: it opens nothing, keys stay up and message boxes only print to
// stderr). The game holds the chosen one in `window`; it works before Create, for the
// start-up errors.
// Texts are UTF-8.
#pragma once

// Virtual-key codes as the game names them.
enum {
    VK_RETURN = 13,
    VK_ESCAPE = 27,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_A = 'A',
    VK_D = 'D',
    VK_S = 'S',
    VK_W = 'W',
    VK_X = 'X',
    VK_Z = 'Z',
    // The player's own keys around the game, read as presses (KeyPresses), never polled.
    VK_H = 'H',
    VK_M = 'M',
    VK_P = 'P',
    VK_F1 = 0x70,
    VK_PLUS = 0xBB,      // also = and the keypad's +
    VK_MINUS = 0xBD,     // also the keypad's -
    VK_LBRACKET = 0xDB,  // [
    VK_RBRACKET = 0xDD,  // ]
    VK_PAD_START = 0xCF, // a game controller's Start button
};

enum { MSG_YES = 6, MSG_NO = 7 };

struct Window {
    virtual ~Window() {}

    virtual bool Create(bool fullscreen, const char *caption) = 0; // false: the error was shown
    virtual void Destroy() = 0;
    // Handles waiting events; true once the window was closed. F11 and Alt+Enter switch
    // between full screen and the window here, at any time (the game never sees that
    // Enter); full screen shows the whole picture scaled, with black bars where the screen
    // is not 4:3.
    virtual bool PumpEvents() = 0;
    // The key's state as of the last PumpEvents, or down once if it was pressed since this
    // key was last asked for (so a tap shorter than a frame is not lost; like bit 0 of
    // Win32's GetAsyncKeyState).
    virtual bool PhysicalKeyDown(int vk) = 0;
    // Presses of the key since the last call for it, auto-repeat not counted, kept apart
    // from PhysicalKeyDown's: VK_ESCAPE, the player's keys above and VK_PAD_START.
    virtual int KeyPresses(int vk) = 0;
    virtual int ControllerCount() = 0; // game controllers plugged in now
    virtual int AskYesNo(const char *caption, const char *text) = 0;   // MSG_YES or MSG_NO
    virtual void ShowError(const char *caption, const char *text) = 0; // message box and stderr
    // Whether the window (in the browser, the page) has the keyboard, as of the last
    // PumpEvents: false while another window or tab has it. Headless: always true.
    virtual bool HasFocus() { return true; }
};

extern Window *window; // the game's one window
