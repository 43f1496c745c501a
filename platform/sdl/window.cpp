// window.cpp -- the SDL window, event pump, keyboard and message boxes
#include "platform/window.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/keys.h"
#include "platform/sdl/box.h"
#include "platform/sdl/controller.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/x11_screen.h"

static bool quietBoxes; // a test must never wait on a box nobody can click
static bool quitRequested;
static bool videoStarted;
static SDL_Window *sdlWindow;
static bool fullscreen;
static int windowedX, windowedY; // where the window was before full screen
static WindowTexts texts = {"ERROR", "Cannot open a display", "Cannot create the window"};

SDL_Window *SdlWindow()
{
    return sdlWindow;
}

// The window's picture may be gone (the GL device then shows its next frame whole).
static bool exposed;

bool SdlWindowTakeExposed()
{
    bool was = exposed;
    exposed = false;
    return was;
}

void SdlQuietMessageBoxes(bool quiet)
{
    quietBoxes = quiet;
}

static void ShowError(const char *caption, const char *text);

static void SetFullscreen(bool on)
{
    if (!sdlWindow || on == fullscreen)
        return;
    if (on)
        SDL_GetWindowPosition(sdlWindow, &windowedX, &windowedY);
    SDL_SetWindowFullscreen(sdlWindow, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    fullscreen = on;
    SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
    // Without a window manager nobody acts on the request: SDL reports the screen's size
    // while the X window keeps its own, so the window is laid over the screen here.
    SDL_Rect r = {windowedX, windowedY, 640, 480};
    if (on)
        SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(sdlWindow), &r);
    X11PlaceIfUnmanaged(sdlWindow, r, on);
}

// The display, for the boxes and the window alike. It stays open from the start-up
// question on: an X server that has no other client resets when the last one leaves,
// and a window asked for meanwhile finds no display.
static bool StartVideo(char *why, size_t size)
{
    if (videoStarted)
        return true;
    // Before SDL's video starts: SDL keeps the X error handler it finds and puts it back
    // as its video ends, just before it closes its second connection to the display,
    // where an error for a message to a closed box may still be waiting.
    X11SurviveVanishedWindows();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::snprintf(why, size, "%s: %s", texts.noDisplay, SDL_GetError());
        return false;
    }
    // With no display SDL falls back to drivers that show nothing; the player would
    // see a game running nowhere. Only take them when asked for by name.
    const char *driver = SDL_GetCurrentVideoDriver();
    if (!SDL_getenv("SDL_VIDEODRIVER") && driver &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        std::snprintf(why, size, "%s: no X11 or Wayland display is available (is DISPLAY set?)",
                      texts.noDisplay);
        return false;
    }
    videoStarted = true;
    return true;
}

static bool WindowCreate(bool startFullscreen, const char *caption)
{
    quitRequested = false;
    KeysReset(false);
    char why[512];
    if (!StartVideo(why, sizeof why)) {
        ShowError(texts.error, why);
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The game draws straight into the window when it is 640 x 480, so it wants depth;
    // full screen it draws offscreen, and a depth buffer the size of the screen (8 MB at
    // 1920 x 1080 with a software driver) would only take memory.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, startFullscreen ? 0 : 24);
    // Full screen from the start is asked for before the window is shown, so that a window
    // manager takes it up as it takes the window on.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    if (startFullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Making an OpenGL window loads the display's driver, which tries a context of its own:
    // a failure there is the GL device's to report.
    X11TakeTrappedError();
    X11TrapErrors(true, nullptr);
    sdlWindow = SDL_CreateWindow(caption, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640,
                                 480, flags);
    if (!sdlWindow) {
        // A display without such a visual still gets a window; the device then draws
        // every frame offscreen.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        sdlWindow = SDL_CreateWindow(caption, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640,
                                     480, flags);
    }
    X11TrapErrors(false, sdlWindow);
    if (!sdlWindow) {
        char text[512];
        std::snprintf(text, sizeof text, "%s: %s", texts.noWindow, SDL_GetError());
        ShowError(texts.error, text);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted = false;
        return false;
    }
    fullscreen = startFullscreen;
    SDL_ShowCursor(fullscreen ? SDL_DISABLE : SDL_ENABLE);
    SDL_Rect screen;
    SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(sdlWindow), &screen);
    windowedX = screen.x + (screen.w - 640) / 2; // where F11 puts the window without a manager
    windowedY = screen.y + (screen.h - 480) / 2;
    if (fullscreen)
        X11PlaceIfUnmanaged(sdlWindow, screen, true);
    SDL_RaiseWindow(sdlWindow);
    KeysReportFocus((SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_INPUT_FOCUS) != 0);
    ControllersStart();
    return true;
}

static void WindowDestroy()
{
    ControllersStop();
    if (sdlWindow) {
        SDL_DestroyWindow(sdlWindow);
        sdlWindow = nullptr;
    }
    if (videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted = false;
    }
    KeysReset(true);
}

// The key a key code names: printable keys by their character (SDL's code for them), the
// others by name.
static int KeyOf(SDL_Keycode sym)
{
    static const struct {
        SDL_Keycode sym;
        int key;
    } named[] = {
        {SDLK_RETURN, KEY_ENTER},
        {SDLK_KP_ENTER, KEY_KEYPAD_ENTER},
        {SDLK_ESCAPE, KEY_ESCAPE},
        {SDLK_TAB, KEY_TAB},
        {SDLK_BACKSPACE, KEY_BACKSPACE},
        {SDLK_LEFT, KEY_LEFT},
        {SDLK_UP, KEY_UP},
        {SDLK_RIGHT, KEY_RIGHT},
        {SDLK_DOWN, KEY_DOWN},
        {SDLK_KP_PLUS, KEY_KEYPAD_PLUS},
        {SDLK_KP_MINUS, KEY_KEYPAD_MINUS},
        {SDLK_LSHIFT, KEY_LEFT_SHIFT},
        {SDLK_RSHIFT, KEY_RIGHT_SHIFT},
        {SDLK_LCTRL, KEY_LEFT_CONTROL},
        {SDLK_RCTRL, KEY_RIGHT_CONTROL},
    };
    for (const auto &n : named)
        if (n.sym == sym)
            return n.key;
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return KEY_F1 + (sym - SDLK_F1);
    if (sym > 0 && sym < 128)
        return KeyOfCharacter((int)sym);
    return KEY_NONE;
}

static void KeyEvent(const SDL_KeyboardEvent &k)
{
    // The physical key is its scan code; a key without one is told apart by its code.
    uint32_t physical =
        k.keysym.scancode ? (uint32_t)k.keysym.scancode : 0x80000000u | (uint32_t)k.keysym.sym;
    KeyReport r = KeysReportKey(KeyOf(k.keysym.sym), physical, k.type == SDL_KEYDOWN, k.repeat != 0,
                                (k.keysym.mod & KMOD_ALT) != 0);
    if (r == KEY_SWITCHES_SCREEN)
        SetFullscreen(!fullscreen);
}

// The mouse over the window, in the window's own units, as the picture is laid in it.
static void PointerAt(int x, int y)
{
    int w = 640, h = 480;
    SDL_GetWindowSize(sdlWindow, &w, &h);
    KeysReportPointer(x, y, w, h);
}

static bool PumpEvents()
{
    if (!sdlWindow)
        return quitRequested;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ControllerEvent(e);
        if (e.type == SDL_MOUSEMOTION)
            PointerAt(e.motion.x, e.motion.y);
        if ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) &&
            e.button.button == SDL_BUTTON_LEFT) {
            PointerAt(e.button.x, e.button.y);
            KeysReportPointerButton(e.type == SDL_MOUSEBUTTONDOWN);
        }
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_LEAVE)
            KeysReportPointerGone();
        if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP)
            KeyEvent(e.key);
        if (e.type == SDL_QUIT ||
            (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
            quitRequested = true;
        if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                                          e.window.event == SDL_WINDOWEVENT_FOCUS_LOST))
            KeysReportFocus(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
             e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
             e.window.event == SDL_WINDOWEVENT_RESTORED))
            exposed = true;
    }
    return quitRequested;
}

// Message boxes need a display; without one the question goes to stderr and takes the
// answer that keeps the game in a window.
static int AskYesNo(const char *caption, const char *text)
{
    static const char *const labels[] = {"Yes", "No"};
    char why[512] = "";
    if (!quietBoxes && StartVideo(why, sizeof why)) {
        int answer = SdlBox(true, caption, text, labels, 2, 0, 1);
        if (answer >= 0)
            return answer == 0 ? MSG_YES : MSG_NO;
    }
    if (why[0])
        std::fprintf(stderr, "quillmoor: the question cannot be shown: %s\n", why);
    std::fprintf(stderr, "quillmoor: %s: %s -> no\n", caption, text);
    return MSG_NO;
}

static void ShowError(const char *caption, const char *text)
{
    static const char *const labels[] = {"OK"};
    std::fprintf(stderr, "quillmoor: %s: %s\n", caption, text);
    char why[512];
    if (!quietBoxes && StartVideo(why, sizeof why))
        SdlBox(false, caption, text, labels, 1, 0, 0);
}

// LC_ALL, LC_MESSAGES, then LANG, as the C library reads them: "ja_JP.UTF-8" is "ja".
static const char *Language()
{
    static char code[3];
    const char *names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char *name : names) {
        const char *v = std::getenv(name);
        if (!v || !*v)
            continue;
        bool letters = v[0] >= 'a' && v[0] <= 'z' && v[1] >= 'a' && v[1] <= 'z';
        if (!letters || (v[2] && std::strchr("_.@", v[2]) == nullptr))
            return "en"; // C, POSIX and the like
        code[0] = v[0];
        code[1] = v[1];
        return code;
    }
    return "en";
}

struct SdlWindowOps : Window {
    bool Create(bool fullscreen, const char *caption) override
    {
        return WindowCreate(fullscreen, caption);
    }
    void Destroy() override { WindowDestroy(); }
    bool PumpEvents() override { return ::PumpEvents(); }
    int ControllerCount() override { return ::ControllerCount(); }
    int AskYesNo(const char *caption, const char *text) override
    {
        return ::AskYesNo(caption, text);
    }
    void ShowError(const char *caption, const char *text) override { ::ShowError(caption, text); }
    void UseTexts(const WindowTexts &t) override { texts = t; }
    bool CanSwitchScreen() override { return true; }
    bool Fullscreen() override { return fullscreen; }
    void SetFullscreen(bool on) override { ::SetFullscreen(on); }
    const char *Language() override { return ::Language(); }
};

Window *SdlWindowBackend()
{
    static SdlWindowOps ops;
    return &ops;
}
