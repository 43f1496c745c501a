// xinput_pads.cpp -- XInput controllers, their states reported to platform/keys.h
//
// XInput's DLL is looked up at run time (xinput1_4 on Windows 8 and later, 9_1_0
// before), so a system without it plays on the keyboard alone. Asking for a slot
// with nothing plugged in is slow on some systems, so empty slots are asked again
// only about once a second.
#include <windows.h>
#include <xinput.h>

#include "platform/keys.h"
#include "platform/win32/win32_window.h"

typedef DWORD(WINAPI *GetStateFunc)(DWORD, XINPUT_STATE *);

static GetStateFunc getState;
static bool looked;
static bool connected[XUSER_MAX_COUNT];
static DWORD nextTry[XUSER_MAX_COUNT]; // GetTickCount time to ask an empty slot again

static PadState FromXInput(const XINPUT_GAMEPAD &g)
{
    PadState p = {};
    p.leftX = g.sThumbLX;
    p.leftY = -(int)g.sThumbLY; // XInput's y points up
    p.rightX = g.sThumbRX;
    p.rightY = -(int)g.sThumbRY;
    p.dpadUp = g.wButtons & XINPUT_GAMEPAD_DPAD_UP;
    p.dpadDown = g.wButtons & XINPUT_GAMEPAD_DPAD_DOWN;
    p.dpadLeft = g.wButtons & XINPUT_GAMEPAD_DPAD_LEFT;
    p.dpadRight = g.wButtons & XINPUT_GAMEPAD_DPAD_RIGHT;
    p.south = g.wButtons & XINPUT_GAMEPAD_A;
    p.east = g.wButtons & XINPUT_GAMEPAD_B;
    p.west = g.wButtons & XINPUT_GAMEPAD_X;
    p.north = g.wButtons & XINPUT_GAMEPAD_Y;
    p.start = g.wButtons & XINPUT_GAMEPAD_START;
    p.back = g.wButtons & XINPUT_GAMEPAD_BACK;
    return p;
}

void PadsPoll()
{
    if (!looked) {
        looked = true;
        for (const wchar_t *dll : {L"xinput1_4.dll", L"xinput9_1_0.dll", L"xinput1_3.dll"}) {
            HMODULE m = LoadLibraryW(dll);
            if (m && (getState = (GetStateFunc)(void *)GetProcAddress(m, "XInputGetState")))
                break;
        }
    }
    if (!getState)
        return;
    DWORD now = GetTickCount();
    for (DWORD i = 0; i < XUSER_MAX_COUNT; i++) {
        if (!connected[i] && (LONG)(now - nextTry[i]) < 0)
            continue;
        XINPUT_STATE s;
        bool was = connected[i];
        connected[i] = getState(i, &s) == ERROR_SUCCESS;
        if (connected[i]) {
            KeysReportPad((int)i, FromXInput(s.Gamepad));
        } else {
            nextTry[i] = now + 1000;
            if (was)
                KeysReportPadGone((int)i);
        }
    }
}

int PadsConnected()
{
    int n = 0;
    for (DWORD i = 0; i < XUSER_MAX_COUNT; i++)
        n += connected[i];
    return n;
}
