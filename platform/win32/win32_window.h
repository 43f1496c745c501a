// win32_window.h -- the Win32 window, as the other Windows backends need it
#pragma once

#include <string>
#include <windows.h>

struct Window;

Window *Win32WindowBackend();
HWND Win32Hwnd(); // null until Create
// Where the 640 x 480 picture goes in the client area: the largest 4:3 rectangle in its
// middle (all of a 640 x 480 window), in a window of any size as in full screen.
RECT Win32PictureRect();
void Win32QuietMessageBoxes(bool quiet); // tests: boxes only print to stderr

std::wstring Utf8ToWide(const char *s);
std::string WideToUtf8(const wchar_t *s);

// Pads (xinput_pads.cpp): polled once per PumpEvents, their states reported to platform/keys.h.
void PadsPoll();
int PadsConnected(); // controllers plugged in, as of the last poll

// Pacing (pacing.cpp): a precise wait for the next 1/60 s tick, with the system timer
// at 1 ms for as long as pacing is on.
void PacingStart(bool on);
void PacingWait(); // after each presented frame
