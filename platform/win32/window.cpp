// window.cpp -- the Win32 window, its messages, the keyboard and the message boxes
//
// The window class and caption are the game's classic ones; the client area is exactly
// 640 x 480 at first. Full screen is a borderless window over the whole monitor (no
// display mode change, so switching is instant and safe); F11 and Alt+Enter switch at any
// time. In both, and in a window resized or maximised, the 640 x 480 picture is scaled
// into the middle of the client area with black bars. Keys go to platform/keys.h as their
// messages come.
#include "platform/window.h"

#include <cstdio>
#include <windows.h>

#include "platform/keys.h"
#include "platform/win32/win32_window.h"

static const wchar_t kClassName[] = L"Generic Game SDK Window";
static const DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;

static HWND hwnd;
static bool quitRequested;
static bool quietBoxes;
static bool fullscreen;
static RECT windowedRect; // the window's place before full screen
static WindowTexts texts = {"ERROR", "Cannot open a display", "Cannot create the window"};

// The key a Windows key code stands for: letters and digits are their own codes, signs
// are read from the layout, the others named.
static int KeyOf(WPARAM vk, LPARAM lParam)
{
    bool extended = (lParam >> 24) & 1;
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return (int)vk;
    if (vk >= VK_F1 && vk <= VK_F12)
        return KEY_F1 + (int)(vk - VK_F1);
    switch (vk) {
    case VK_RETURN:
        return extended ? KEY_KEYPAD_ENTER : KEY_ENTER;
    case VK_ESCAPE:
        return KEY_ESCAPE;
    case VK_TAB:
        return KEY_TAB;
    case VK_BACK:
        return KEY_BACKSPACE;
    case VK_SPACE:
        return ' ';
    case VK_LEFT:
        return KEY_LEFT;
    case VK_UP:
        return KEY_UP;
    case VK_RIGHT:
        return KEY_RIGHT;
    case VK_DOWN:
        return KEY_DOWN;
    case VK_ADD:
        return KEY_KEYPAD_PLUS;
    case VK_SUBTRACT:
        return KEY_KEYPAD_MINUS;
    case VK_SHIFT: // the right one has its own scan code
        return ((lParam >> 16) & 0xFF) == 0x36 ? KEY_RIGHT_SHIFT : KEY_LEFT_SHIFT;
    case VK_CONTROL:
        return extended ? KEY_RIGHT_CONTROL : KEY_LEFT_CONTROL;
    }
    // The sign keys (VK_OEM_...) carry what the layout puts on them.
    UINT c = MapVirtualKeyW((UINT)vk, MAPVK_VK_TO_CHAR) & 0x7FFF;
    return KeyOfCharacter((int)c);
}

// The physical key: its key code, which stays while the key is held whatever the layout
// does, with its scan code and extended bit, which tell the two Shifts, Ctrls and Enters
// apart.
static uint32_t PhysicalOf(WPARAM vk, LPARAM lParam)
{
    return (uint32_t)(vk & 0xFF) | ((uint32_t)lParam & 0x01FF0000u);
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
        if (KeysReportKey(KeyOf(wParam, lParam), PhysicalOf(wParam, lParam), true, repeat, alt) ==
            KEY_SWITCHES_SCREEN) {
            SetFullscreen(!fullscreen);
            return 0;
        }
        if (message == WM_SYSKEYDOWN && wParam != VK_F4)
            return 0; // no system menu from Alt or F10; Alt+F4 still closes
        break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        KeysReportKey(KeyOf(wParam, lParam), PhysicalOf(wParam, lParam), false, false, false);
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
        RECT c;
        GetClientRect(h, &c);
        KeysReportPointer((short)LOWORD(lParam), (short)HIWORD(lParam), c.right - c.left,
                          c.bottom - c.top);
        if (message == WM_LBUTTONDOWN) {
            SetCapture(h); // its release comes here even off the window
            KeysReportPointerButton(true);
        } else if (message == WM_LBUTTONUP) {
            ReleaseCapture();
            KeysReportPointerButton(false);
        } else {
            TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, h, 0};
            TrackMouseEvent(&track); // for the WM_MOUSELEAVE below
        }
        break;
    }
    case WM_MOUSELEAVE:
        KeysReportPointerGone();
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        KeysReportFocus(message == WM_SETFOCUS);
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
    fullscreen = false;
    KeysReset(false);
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
        ShowErrorBox(texts.error, texts.noWindow);
        return false;
    }
    hwnd = CreateWindowExW(0, kClassName, Utf8ToWide(caption).c_str(), kWindowStyle, CW_USEDEFAULT,
                           CW_USEDEFAULT, 640, 480, nullptr, nullptr, instance, nullptr);
    if (!hwnd) {
        ShowErrorBox(texts.error, texts.noWindow);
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
    KeysReset(true);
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

// The user's language for the system's own texts: Japanese, or another.
static const char *Language()
{
    static const struct {
        int primary;
        const char *code;
    } known[] = {{LANG_JAPANESE, "ja"}, {LANG_ENGLISH, "en"}, {LANG_GERMAN, "de"},
                 {LANG_FRENCH, "fr"},   {LANG_SPANISH, "es"}, {LANG_CHINESE, "zh"},
                 {LANG_KOREAN, "ko"}};
    int primary = PRIMARYLANGID(GetUserDefaultUILanguage());
    for (const auto &k : known)
        if (k.primary == primary)
            return k.code;
    return "en";
}

struct Win32Window : Window {
    bool Create(bool fs, const char *caption) override { return WindowCreate(fs, caption); }
    void Destroy() override { WindowDestroy(); }
    bool PumpEvents() override { return ::PumpEvents(); }
    int ControllerCount() override { return PadsConnected(); }
    int AskYesNo(const char *caption, const char *text) override
    {
        return ::AskYesNo(caption, text);
    }
    void ShowError(const char *caption, const char *text) override { ShowErrorBox(caption, text); }
    void UseTexts(const WindowTexts &t) override { texts = t; }
    bool CanSwitchScreen() override { return true; }
    bool Fullscreen() override { return fullscreen; }
    void SetFullscreen(bool on) override { ::SetFullscreen(on); }
    const char *Language() override { return ::Language(); }
};

Window *Win32WindowBackend()
{
    static Win32Window w;
    return &w;
}
