// window.cpp -- the SDL window, event pump, keyboard and message boxes
#include "platform/window.h"

#include <SDL.h>
#include <cstdio>

#include "platform/sdl/controller.h"
#include "platform/sdl/sdl_window.h"

static bool quietBoxes; // a test must never wait on a box nobody can click
static bool quitRequested;
static bool videoStarted;
static SDL_Window *sdlWindow;
// Presses not yet seen by PhysicalKeyDown, by scan code: a key pressed and released
// between two frames still counts as down once.
static bool pressedSince[SDL_NUM_SCANCODES];
// Presses of the player's own keys (KeyPresses), by virtual-key code.
static int presses[256];
static bool focusLost;

SDL_Window *SdlWindow()
{
    return sdlWindow;
}

void SdlQuietMessageBoxes(bool quiet)
{
    quietBoxes = quiet;
}

static void ShowError(const char *caption, const char *text);

static bool WindowCreate(bool fullscreen, const char *caption)
{
    quitRequested = false;
    focusLost = false;
    for (int &n : presses)
        n = 0;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        char text[512];
        std::snprintf(text, sizeof text, "Cannot open a display: %s", SDL_GetError());
        ShowError("ERROR", text);
        return false;
    }
    // With no display SDL falls back to drivers that show nothing; the player would
    // see a game running nowhere. Only take them when asked for by name.
    const char *driver = SDL_GetCurrentVideoDriver();
    if (!SDL_getenv("SDL_VIDEODRIVER") && driver &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ShowError("ERROR", "Cannot open a display: no X11 or Wayland display is available "
                           "(is DISPLAY set?)");
        return false;
    }
    videoStarted = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The game draws straight into the window when it is 640 x 480, so it wants depth.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    if (fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    sdlWindow = SDL_CreateWindow(caption, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640,
                                 480, flags);
    if (!sdlWindow) {
        // A display without such a visual still gets a window; the device then draws
        // every frame offscreen.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        sdlWindow = SDL_CreateWindow(caption, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640,
                                     480, flags);
    }
    if (!sdlWindow) {
        char text[512];
        std::snprintf(text, sizeof text, "Cannot create the window: %s", SDL_GetError());
        ShowError("ERROR", text);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted = false;
        return false;
    }
    SDL_ShowCursor(fullscreen ? SDL_DISABLE : SDL_ENABLE);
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
        if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.scancode > 0 &&
            e.key.keysym.scancode < SDL_NUM_SCANCODES)
            pressedSince[e.key.keysym.scancode] = true;
        if (e.type == SDL_KEYDOWN && !e.key.repeat)
            if (int vk = PlayerKeyOf(e.key.keysym.sym))
                presses[vk]++;
        if (e.type == SDL_CONTROLLERBUTTONDOWN && e.cbutton.button == SDL_CONTROLLER_BUTTON_START)
            presses[VK_PAD_START]++;
        if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                          e.window.event == SDL_WINDOWEVENT_MINIMIZED))
            focusLost = true;
        if (e.type == SDL_QUIT ||
            (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
            quitRequested = true;
    }
    return quitRequested;
}

static int KeyPresses(int vk)
{
    if (vk <= 0 || vk >= 256)
        return 0;
    int n = presses[vk];
    presses[vk] = 0;
    return n;
}

static bool FocusLost()
{
    bool lost = focusLost;
    focusLost = false;
    return lost;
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
    if (vk == VK_RETURN && KeycodeDown(state, count, SDLK_KP_ENTER))
        down = true;
    return down || ControllerKeyDown(vk);
}

// Message boxes need a display; without one the question goes to stderr and takes the
// answer that keeps the game in a window.
static int AskYesNo(const char *caption, const char *text)
{
    if (!quietBoxes) {
        const SDL_MessageBoxButtonData buttons[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, MSG_YES, "Yes"},
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, MSG_NO, "No"},
        };
        SDL_MessageBoxData box = {};
        box.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
        box.window = sdlWindow;
        box.title = caption;
        box.message = text;
        box.numbuttons = 2;
        box.buttons = buttons;
        int answer = MSG_NO;
        if (SDL_ShowMessageBox(&box, &answer) == 0)
            return answer == MSG_YES ? MSG_YES : MSG_NO;
    }
    std::fprintf(stderr, "quillmoor: %s: %s -> no\n", caption, text);
    return MSG_NO;
}

static void ShowError(const char *caption, const char *text)
{
    std::fprintf(stderr, "quillmoor: %s: %s\n", caption, text);
    if (!quietBoxes)
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, sdlWindow);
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
    bool FocusLost() override { return ::FocusLost(); }
    int ControllerCount() override { return ::ControllerCount(); }
    int AskYesNo(const char *caption, const char *text) override
    {
        return ::AskYesNo(caption, text);
    }
    void ShowError(const char *caption, const char *text) override { ::ShowError(caption, text); }
};

Window *SdlWindowBackend()
{
    static SdlWindowOps ops;
    return &ops;
}
