// window.cpp -- the Win32 window, its messages, the keyboard and the message boxes
//
// The window class and caption are the game's classic ones; the client area is exactly
// 640 x 480 at first. Full screen is a borderless window over the whole monitor (no
// display mode change, so switching is instant and safe); F11 and Alt+Enter switch at any
// time. In both, and in a window resized or maximised, the 640 x 480 picture is scaled
// into the middle of the client area with black bars. Keys are read with
// GetAsyncKeyState, the state of the key at the moment of the call.
#include "platform/window.h" // before windows.h, whose VK_ macros have the same values

#include <cstdio>
#include <windows.h>

#include "platform/win32/win32_window.h"

static const wchar_t kClassName[] = L"Generic Game SDK Window";
static const DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;

static HWND hwnd;
static bool quitRequested;
static bool quietBoxes;
static bool fullscreen;
static RECT windowedRect; // the window's place before full screen
// Presses since the key was last asked for: a tap shorter than a frame still counts.
static bool pressedSince[256];
// Enter went down with Alt and switched the screen: the game does not see it.
static bool enterToggled;
// Presses of the player's own keys (KeyPresses), by the game's key code.
static int presses[256];
static bool focused;

// The player's key a Windows key code stands for, or 0.
static int PlayerKeyOf(WPARAM vk)
{
    switch (vk) {
    case VK_ESCAPE:
    case 'H':
    case 'M':
    case 'P':
    case VK_F1:
        return (int)vk;
    case VK_OEM_PLUS: // = and +
    case VK_ADD:
        return VK_PLUS;
    case VK_OEM_MINUS:
    case VK_SUBTRACT:
        return VK_MINUS;
    case VK_OEM_4:
        return VK_LBRACKET;
    case VK_OEM_6:
        return VK_RBRACKET;
    }
    return 0;
}

std::wstring Utf8ToWide(const char *s)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
    if (n <= 0)
        return std::wstring();
    std::wstring w((size_t)n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s, -1, &w[0], n);
    w.resize((size_t)n - 1);
    return w;
}

std::string WideToUtf8(const wchar_t *s)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, s, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return std::string();
    std::string u((size_t)n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, s, -1, &u[0], n, nullptr, nullptr);
    u.resize((size_t)n - 1);
    return u;
}

void Win32QuietMessageBoxes(bool quiet)
{
    quietBoxes = quiet;
}

HWND Win32Hwnd()
{
    return hwnd;
}

RECT Win32PictureRect()
{
    RECT c;
    if (!hwnd || !GetClientRect(hwnd, &c) || c.right <= c.left || c.bottom <= c.top)
        return {0, 0, 640, 480}; // not yet made, or minimised: nothing shows
    int w = c.right - c.left, h = c.bottom - c.top;
    // The largest 4:3 rectangle, centred.
    int pw = w, ph = w * 3 / 4;
    if (ph > h) {
        ph = h;
        pw = h * 4 / 3;
    }
    RECT r = {(w - pw) / 2, (h - ph) / 2, (w - pw) / 2 + pw, (h - ph) / 2 + ph};
    return r;
}

static void SetFullscreen(bool on)
{
    if (!hwnd || on == fullscreen)
        return;
    fullscreen = on;
    if (on) {
        GetWindowRect(hwnd, &windowedRect);
        MONITORINFO mi = {};
        mi.cbSize = sizeof mi;
        GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi);
        SetWindowLongW(hwnd, GWL_STYLE, WS_POPUP | WS_VISIBLE);
        SetWindowPos(hwnd, HWND_TOP, mi.rcMonitor.left, mi.rcMonitor.top,
                     mi.rcMonitor.right - mi.rcMonitor.left, mi.rcMonitor.bottom - mi.rcMonitor.top,
                     SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    } else {
        SetWindowLongW(hwnd, GWL_STYLE, kWindowStyle | WS_VISIBLE);
        SetWindowPos(hwnd, nullptr, windowedRect.left, windowedRect.top,
                     windowedRect.right - windowedRect.left, windowedRect.bottom - windowedRect.top,
                     SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    }
    ShowCursor(on ? FALSE : TRUE);
    InvalidateRect(hwnd, nullptr, TRUE); // the bars
}

static LRESULT CALLBACK WndProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        bool repeat = lParam & (1 << 30);
        bool alt = message == WM_SYSKEYDOWN && (lParam & (1 << 29));
        if (!repeat && (wParam == VK_F11 || (wParam == VK_RETURN && alt))) {
            enterToggled = wParam == VK_RETURN;
            SetFullscreen(!fullscreen);
            return 0;
        }
        if (wParam < 256)
            pressedSince[wParam] = true;
        if (!repeat)
            if (int vk = PlayerKeyOf(wParam))
                presses[vk]++;
        if (message == WM_SYSKEYDOWN && wParam != VK_F4)
            return 0; // no system menu from Alt or F10; Alt+F4 still closes
        break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (wParam == VK_RETURN)
            enterToggled = false;
        break;
    case WM_SETFOCUS:
        focused = true;
        break;
    case WM_KILLFOCUS:
        focused = false;
        break;
    case WM_SYSCHAR:
        if (wParam == L'\r')
            return 0; // no beep for Alt+Enter
        break;
    case WM_SIZE:
        InvalidateRect(h, nullptr, TRUE); // the bars move with the picture
        break;
    case WM_ERASEBKGND: { // black bars round the picture; the picture itself is the game's
        RECT c, p = Win32PictureRect();
        GetClientRect(h, &c);
        if (!fullscreen && EqualRect(&c, &p))
            break; // a window of the picture's size: its class brush, as it always had
        HDC dc = (HDC)wParam;
        int saved = SaveDC(dc);
        ExcludeClipRect(dc, p.left, p.top, p.right, p.bottom);
        FillRect(dc, &c, (HBRUSH)GetStockObject(BLACK_BRUSH));
        RestoreDC(dc, saved);
        return 1;
    }
    }
    return DefWindowProcW(h, message, wParam, lParam);
}

static void ShowErrorBox(const char *caption, const char *text)
{
    std::fprintf(stderr, "quillmoor: %s: %s\n", caption, text);
    std::fflush(stderr);
    if (!quietBoxes)
        MessageBoxW(nullptr, Utf8ToWide(text).c_str(), Utf8ToWide(caption).c_str(), MB_ICONERROR);
}

static bool WindowCreate(bool startFullscreen, const char *caption)
{
    quitRequested = false;
    enterToggled = false;
    fullscreen = false;
    ZeroMemory(pressedSince, sizeof pressedSince);
    ZeroMemory(presses, sizeof presses);
    focused = false;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = WndProc;
    wc.hInstance = instance;
    // The program's own icon (resource 1), or the system's where it has none.
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    if (!wc.hIcon)
        wc.hIcon = LoadIconW(nullptr, (LPCWSTR)IDI_APPLICATION);
    wc.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = kClassName;
    if (!RegisterClassW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        ShowErrorBox("ERROR", "Cannot register the window class");
        return false;
    }
    hwnd = CreateWindowExW(0, kClassName, Utf8ToWide(caption).c_str(), kWindowStyle, CW_USEDEFAULT,
                           CW_USEDEFAULT, 640, 480, nullptr, nullptr, instance, nullptr);
    if (!hwnd) {
        ShowErrorBox("ERROR", "Cannot create the window");
        return false;
    }
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    SetFocus(hwnd);
    // The frame round a 640 x 480 client area.
    RECT r = {0, 0, 640, 480};
    AdjustWindowRect(&r, kWindowStyle, FALSE);
    SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
    if (startFullscreen)
        SetFullscreen(true);
    SetForegroundWindow(hwnd);
    return true;
}

static void WindowDestroy()
{
    if (hwnd) {
        if (fullscreen)
            ShowCursor(TRUE);
        HWND h = hwnd;
        hwnd = nullptr;
        DestroyWindow(h);
        // The WM_QUIT that WM_DESTROY posted is the window's own: drop it.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            ;
    }
}

static bool PumpEvents()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quitRequested = true;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    PadsPoll();
    return quitRequested;
}

static bool PhysicalKeyDown(int vk)
{
    if (!hwnd || vk <= 0 || vk >= 256)
        return false;
    bool tapped = pressedSince[vk];
    pressedSince[vk] = false;
    bool down = (GetAsyncKeyState(vk) & 0x8000) || tapped;
    if (vk == VK_RETURN && enterToggled)
        down = false; // the Enter that switched the screen, for as long as it is held
    return down || PadsKeyDown(vk);
}

static int KeyPresses(int vk)
{
    if (vk == VK_PAD_START)
        return PadsTakeStartPresses();
    if (vk <= 0 || vk >= 256)
        return 0;
    int n = presses[vk];
    presses[vk] = 0;
    return n;
}

static int AskYesNo(const char *caption, const char *text)
{
    if (!quietBoxes) {
        // Yes and No answer to Y and N, Tab and the arrows move between them, Enter takes
        // the one in focus: the system's own box.
        int answer = MessageBoxW(nullptr, Utf8ToWide(text).c_str(), Utf8ToWide(caption).c_str(),
                                 MB_YESNO | MB_ICONQUESTION);
        if (answer)
            return answer == IDYES ? MSG_YES : MSG_NO;
    }
    std::fprintf(stderr, "quillmoor: %s: %s -> no\n", caption, text);
    return MSG_NO;
}

struct Win32Window : Window {
    bool Create(bool fs, const char *caption) override { return WindowCreate(fs, caption); }
    void Destroy() override { WindowDestroy(); }
    bool PumpEvents() override { return ::PumpEvents(); }
    bool PhysicalKeyDown(int vk) override { return ::PhysicalKeyDown(vk); }
    int KeyPresses(int vk) override { return ::KeyPresses(vk); }
    int ControllerCount() override { return PadsConnected(); }
    bool HasFocus() override { return !hwnd || focused; }
    int AskYesNo(const char *caption, const char *text) override
    {
        return ::AskYesNo(caption, text);
    }
    void ShowError(const char *caption, const char *text) override { ShowErrorBox(caption, text); }
};

Window *Win32WindowBackend()
{
    static Win32Window w;
    return &w;
}
