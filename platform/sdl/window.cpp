// window.cpp -- the SDL window, event pump, keyboard, message boxes; and their headless twin
#include "platform/window.h"

#include <SDL.h>
#include <chrono>
#include <cstdio>

#include "platform/sdl/controller.h"
#include "platform/sdl/sdl_window.h"

static bool windowHeadless;
static bool quietBoxes; // a test must never wait on a box nobody can click
static bool quitRequested;
static bool videoStarted;
static SDL_Window *window;

SDL_Window *SdlWindow()
{
    return window;
}

void WindowSetHeadless(bool headless)
{
    windowHeadless = headless;
}

void WindowQuietMessageBoxes(bool quiet)
{
    quietBoxes = quiet;
}

bool WindowCreate(bool headless, bool fullscreen, const char *caption)
{
    quitRequested = false;
    if (headless) {
        windowHeadless = true;
        return true;
    }
    windowHeadless = false;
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
    window = SDL_CreateWindow(caption, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480,
                              flags);
    if (!window) {
        // A display without such a visual still gets a window; the device then draws
        // every frame offscreen.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        window = SDL_CreateWindow(caption, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640,
                                  480, flags);
    }
    if (!window) {
        char text[512];
        std::snprintf(text, sizeof text, "Cannot create the window: %s", SDL_GetError());
        ShowError("ERROR", text);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted = false;
        return false;
    }
    SDL_ShowCursor(fullscreen ? SDL_DISABLE : SDL_ENABLE);
    SDL_RaiseWindow(window);
    ControllersStart();
    return true;
}

void WindowDestroy()
{
    ControllersStop();
    if (window) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    if (videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted = false;
    }
}

void WindowInjectQuit()
{
    quitRequested = true;
}

bool PumpEvents()
{
    if (!window)
        return quitRequested;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ControllerEvent(e);
        if (e.type == SDL_QUIT ||
            (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
            quitRequested = true;
    }
    return quitRequested;
}

bool WindowHasFocus()
{
    return !window || (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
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
    return sc > SDL_SCANCODE_UNKNOWN && sc < count && state[sc];
}

bool PhysicalKeyDown(int vk)
{
    if (!window)
        return false;
    SDL_Keycode key = KeycodeOf(vk);
    if (key == SDLK_UNKNOWN)
        return false;
    int count;
    const Uint8 *state = SDL_GetKeyboardState(&count);
    if (KeycodeDown(state, count, key) || ControllerKeyDown(vk))
        return true;
    return vk == VK_RETURN && KeycodeDown(state, count, SDLK_KP_ENTER);
}

// Message boxes need a display; without one (or headless) the question goes to
// stderr and takes the answer that keeps the game in a window.
int AskYesNo(const char *caption, const char *text)
{
    if (!windowHeadless && !quietBoxes) {
        const SDL_MessageBoxButtonData buttons[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, MSG_YES, "Yes"},
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, MSG_NO, "No"},
        };
        SDL_MessageBoxData box = {};
        box.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
        box.window = window;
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

void ShowError(const char *caption, const char *text)
{
    std::fprintf(stderr, "quillmoor: %s: %s\n", caption, text);
    if (!windowHeadless && !quietBoxes)
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, window);
}

double Seconds()
{
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}
