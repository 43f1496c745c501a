// window.cpp -- the SDL window, event pump, keyboard and message boxes
#include "platform/window.h"

#include <SDL.h>
#include <cstdio>

#include "platform/sdl/box.h"
#include "platform/sdl/controller.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/x11_screen.h"

static bool quietBoxes; // a test must never wait on a box nobody can click
static bool quitRequested;
static bool videoStarted;
static SDL_Window *sdlWindow;
// Presses not yet seen by PhysicalKeyDown, by scan code: a key pressed and released
// between two frames still counts as down once.
static bool pressedSince[SDL_NUM_SCANCODES];
// Presses of the player's own keys (KeyPresses), by virtual-key code.
static int presses[256];
// Enter went down with Alt and switched the screen: the game does not see it.
static bool enterToggled;
static bool fullscreen;
static int windowedX, windowedY; // where the window was before full screen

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
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::snprintf(why, size, "Cannot open a display: %s", SDL_GetError());
        return false;
    }
    // With no display SDL falls back to drivers that show nothing; the player would
    // see a game running nowhere. Only take them when asked for by name.
    const char *driver = SDL_GetCurrentVideoDriver();
    if (!SDL_getenv("SDL_VIDEODRIVER") && driver &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        std::snprintf(why, size,
                      "Cannot open a display: no X11 or Wayland display is "
                      "available (is DISPLAY set?)");
        return false;
    }
    if (driver && SDL_strcmp(driver, "x11") == 0)
        X11SurviveVanishedWindows();
    videoStarted = true;
    return true;
}

static bool WindowCreate(bool startFullscreen, const char *caption)
{
    quitRequested = false;
    SDL_memset(pressedSince, 0, sizeof pressedSince);
    SDL_memset(presses, 0, sizeof presses);
    enterToggled = false;
    char why[512];
    if (!StartVideo(why, sizeof why)) {
        ShowError("ERROR", why);
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The game draws straight into the window when it is 640 x 480, so it wants depth.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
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
        std::snprintf(text, sizeof text, "Cannot create the window: %s", SDL_GetError());
        ShowError("ERROR", text);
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
}

// The player's key carried by a key's label in the current layout, or 0.
static int PlayerKeyOf(SDL_Keycode key)
{
    switch (key) {
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_h:
        return VK_H;
    case SDLK_m:
        return VK_M;
    case SDLK_p:
        return VK_P;
    case SDLK_F1:
        return VK_F1;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
        return VK_PLUS;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
        return VK_MINUS;
    case SDLK_LEFTBRACKET:
        return VK_LBRACKET;
    case SDLK_RIGHTBRACKET:
        return VK_RBRACKET;
    }
    return 0;
}

static bool PumpEvents()
{
    if (!sdlWindow)
        return quitRequested;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ControllerEvent(e);
        bool enter = (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) &&
                     (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER);
        if (e.type == SDL_KEYUP && enter)
            enterToggled = false;
        if (e.type == SDL_KEYDOWN && !e.key.repeat) {
            // F11 and Alt+Enter switch between full screen and the window at any time.
            if (e.key.keysym.sym == SDLK_F11 || (enter && (e.key.keysym.mod & KMOD_ALT))) {
                enterToggled = enter;
                SetFullscreen(!fullscreen);
                continue;
            }
            if (e.key.keysym.scancode > 0 && e.key.keysym.scancode < SDL_NUM_SCANCODES)
                pressedSince[e.key.keysym.scancode] = true;
            if (int vk = PlayerKeyOf(e.key.keysym.sym))
                presses[vk]++;
        }
        if (e.type == SDL_CONTROLLERBUTTONDOWN && e.cbutton.button == SDL_CONTROLLER_BUTTON_START)
            presses[VK_PAD_START]++;
        if (e.type == SDL_QUIT ||
            (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
            quitRequested = true;
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
             e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
             e.window.event == SDL_WINDOWEVENT_RESTORED))
            exposed = true;
    }
    return quitRequested;
}

static SDL_Keycode KeycodeOf(int vk)
{
    switch (vk) {
    case VK_RETURN:
        return SDLK_RETURN;
    case VK_ESCAPE:
        return SDLK_ESCAPE;
    case VK_LEFT:
        return SDLK_LEFT;
    case VK_UP:
        return SDLK_UP;
    case VK_RIGHT:
        return SDLK_RIGHT;
    case VK_DOWN:
        return SDLK_DOWN;
    }
    if (vk >= 'A' && vk <= 'Z')
        return SDLK_a + (vk - 'A');
    return SDLK_UNKNOWN;
}

static bool KeycodeDown(const Uint8 *state, int count, SDL_Keycode key)
{
    // The layout decides which physical key carries the label.
    SDL_Scancode sc = SDL_GetScancodeFromKey(key);
    if (sc <= SDL_SCANCODE_UNKNOWN || sc >= count || sc >= SDL_NUM_SCANCODES)
        return false;
    bool tapped = pressedSince[sc];
    pressedSince[sc] = false;
    return state[sc] || tapped;
}

static bool PhysicalKeyDown(int vk)
{
    if (!sdlWindow)
        return false;
    SDL_Keycode key = KeycodeOf(vk);
    if (key == SDLK_UNKNOWN)
        return false;
    int count;
    const Uint8 *state = SDL_GetKeyboardState(&count);
    bool down = KeycodeDown(state, count, key);
    if (vk == VK_RETURN) {
        bool keypad = KeycodeDown(state, count, SDLK_KP_ENTER);
        // The Enter that switched the screen is not the game's, for as long as it is held.
        down = !enterToggled && (down || keypad);
    }
    return down || ControllerKeyDown(vk);
}

static int KeyPresses(int vk)
{
    if (vk <= 0 || vk >= 256)
        return 0;
    int n = presses[vk];
    presses[vk] = 0;
    return n;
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

struct SdlWindowOps : Window {
    bool Create(bool fullscreen, const char *caption) override
    {
        return WindowCreate(fullscreen, caption);
    }
    void Destroy() override { WindowDestroy(); }
    bool PumpEvents() override { return ::PumpEvents(); }
    bool PhysicalKeyDown(int vk) override { return ::PhysicalKeyDown(vk); }
    int KeyPresses(int vk) override { return ::KeyPresses(vk); }
    int ControllerCount() override { return ::ControllerCount(); }
    int AskYesNo(const char *caption, const char *text) override
    {
        return ::AskYesNo(caption, text);
    }
    void ShowError(const char *caption, const char *text) override { ::ShowError(caption, text); }
    bool HasFocus() override
    {
        return !sdlWindow || (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_INPUT_FOCUS) != 0;
    }
};

Window *SdlWindowBackend()
{
    static SdlWindowOps ops;
    return &ops;
}
