// controller.cpp -- game controllers held as keys, through SDL's game-controller interface
#include "platform/sdl/controller.h"

#include <SDL.h>

#include "platform/window.h"

// Keeps up to eight open SDL controllers in one slot table, where null marks a free slot. A
// start-up scan and later added events fill it through the same routine, removed events empty it,
// and key queries read the current state of the open pads. Nothing is opened or handled until the
// subsystem has started.
static const int kMaxPads = 8;
static SDL_GameController *pads[kMaxPads];
static bool started;

static void OpenPad(int deviceIndex)
{
    if (!SDL_IsGameController(deviceIndex))
        return;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // The loop goes on past a free slot: with slot 0 empty and the device already in slot 1, free
    // becomes 0, but the match at slot 1 still returns before a second open.
    int free = -1;
    for (int i = 0; i < kMaxPads; i++) {
        if (pads[i] && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads[i])) == id)
            return; // the start-up scan and its added event name the same device
        if (!pads[i] && free < 0)
            free = i;
    }
    // With all slots taken a further controller is ignored; a failed open gives null, which leaves
    // the slot free.
    if (free >= 0)
        pads[free] = SDL_GameControllerOpen(deviceIndex);
}

static void ClosePad(SDL_JoystickID id)
{
    for (SDL_GameController *&pad : pads)
        if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) {
            SDL_GameControllerClose(pad);
            pad = nullptr;
        }
}

void ControllersStart()
{
    if (started)
        return;
    // Without controller support the keyboard still plays the game.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return;
    started = true;
    for (int i = 0; i < SDL_NumJoysticks(); i++)
        OpenPad(i);
}

void ControllersStop()
{
    if (!started)
        return;
    // Closed first, while the subsystem they belong to is still up.
    for (SDL_GameController *&pad : pads)
        if (pad) {
            SDL_GameControllerClose(pad);
            pad = nullptr;
        }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started = false;
}

void ControllerEvent(const SDL_Event &e)
{
    if (!started)
        return;
    // SDL puts a device index in which for an added controller, but an instance ID for a removed
    // one.
    if (e.type == SDL_CONTROLLERDEVICEADDED)
        OpenPad(e.cdevice.which);
    else if (e.type == SDL_CONTROLLERDEVICEREMOVED)
        ClosePad(e.cdevice.which);
}

bool ControllerKeyDown(int vk)
{
    for (SDL_GameController *pad : pads) {
        if (!pad)
            continue;
        auto axis = [pad](SDL_GameControllerAxis a) {
            return (int)SDL_GameControllerGetAxis(pad, a);
        };
        auto button = [pad](SDL_GameControllerButton b) {
            return SDL_GameControllerGetButton(pad, b) != 0;
        };
        // Filled by position, so the order here must follow the fields of PadState.
        PadState p = {
            axis(SDL_CONTROLLER_AXIS_LEFTX),         axis(SDL_CONTROLLER_AXIS_LEFTY),
            axis(SDL_CONTROLLER_AXIS_RIGHTX),        axis(SDL_CONTROLLER_AXIS_RIGHTY),
            button(SDL_CONTROLLER_BUTTON_DPAD_UP),   button(SDL_CONTROLLER_BUTTON_DPAD_DOWN),
            button(SDL_CONTROLLER_BUTTON_DPAD_LEFT), button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
            button(SDL_CONTROLLER_BUTTON_A),         button(SDL_CONTROLLER_BUTTON_B),
            button(SDL_CONTROLLER_BUTTON_X),         button(SDL_CONTROLLER_BUTTON_START),
            button(SDL_CONTROLLER_BUTTON_BACK)};
        if (PadHoldsKey(p, vk))
            return true;
    }
    return false;
}

int ControllerCount()
{
    int n = 0;
    for (SDL_GameController *pad : pads)
        n += pad != nullptr;
    return n;
}
