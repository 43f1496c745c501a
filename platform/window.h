// window.h -- the process side of the platform: window, events, keyboard, message boxes
//
// One backend, platform/sdl/window.cpp; created headless it opens nothing and
// message boxes only print to stderr. Texts are UTF-8.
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
// Handles waiting events; true once the window was closed. F11 and Alt+Enter switch between
// full screen and the window here, at any time (the game never sees that Enter); full screen
// shows the whole 640 x 480 picture scaled, with black bars where the screen is not 4:3.
bool PumpEvents();
void WindowInjectQuit(); // for tests: as if the window's close button was pressed
// The key's state as of the last PumpEvents, or down once if it was pressed since this key
// was last asked for (so a tap shorter than a frame is not lost; like bit 0 of Win32's
// GetAsyncKeyState); headless: up.
bool PhysicalKeyDown(int vk);
int AskYesNo(const char *caption, const char *text);   // MSG_YES or MSG_NO; no display: MSG_NO
void ShowError(const char *caption, const char *text); // message box (not headless) and stderr
double Seconds();                                      // monotonic clock
