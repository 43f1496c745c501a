// window.h -- the process side of the platform: window, events, keyboard, message boxes
//
// Two backends: platform/sdl/window.cpp on the desktop, platform/web/web_window.cpp in
// the browser. Created headless they open nothing and message boxes only print to
// stderr. Texts are UTF-8.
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
};

enum { MSG_YES = 6, MSG_NO = 7 };

void WindowSetHeadless(bool headless);    // before the first message box: stderr only, no display
void WindowQuietMessageBoxes(bool quiet); // tests with a window: boxes go to stderr only
bool WindowCreate(bool headless, bool fullscreen, const char *caption); // false: error shown
void WindowDestroy();
bool PumpEvents();            // handles waiting events; true once the window was closed
void WindowInjectQuit();      // for tests: as if the window's close button was pressed
bool PhysicalKeyDown(int vk); // the key's state as of the last PumpEvents; headless: up
// Whether the window (in the browser, the page) has the keyboard, as of the last
// PumpEvents: false while another window or tab has it. Headless: true.
bool WindowHasFocus();
int AskYesNo(const char *caption, const char *text);   // MSG_YES or MSG_NO; no display: MSG_NO
void ShowError(const char *caption, const char *text); // message box (not headless) and stderr
double Seconds();                                      // monotonic clock
