// window.h -- the process side of the platform: window, events, keyboard, message boxes
//
// The real backend is platform/sdl; the headless one opens nothing.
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

bool WindowCreate(bool headless, bool fullscreen, const char *caption);  // false: error printed
void WindowDestroy();
bool PumpEvents();          // handles waiting events; true once the window was closed
bool PhysicalKeyDown(int vk);  // the key's state right now
int AskYesNo(const char *caption, const char *text);   // MSG_YES or MSG_NO
void ShowError(const char *caption, const char *text); // message box and stderr
double Seconds();           // monotonic clock
