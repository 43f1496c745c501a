// controller.cpp -- game controllers through SDL's game-controller interface
#include "platform/sdl/controller.h"

#include <SDL.h>

#include "platform/keys.h"

// Turns SDL's controller events into whole PadState snapshots for KeysReportPad, with one slot of
// pads for each open controller. The slot's index is the number the controller is reported under,
// so it stays the same while the controller is open; a null slot is free. ControllersStart opens
// what is already plugged in, ControllerEvent then opens, closes or updates slots, and
// ControllersStop empties them. Events are ignored unless a start has succeeded and no stop has
// followed.
static SDL_GameController *pads[kMaxPads];
static bool started;

// The controller's state as the event leaves it: the state SDL holds has every event
// of this pump in it already, so a press and release within one pump would be lost.
static void ReportPad(int i, const SDL_Event *e = nullptr)
{
    // Kept between calls, since an event changes one field but the whole state is reported.
    static PadState state[kMaxPads];
    SDL_GameController *pad = pads[i];
    auto axis = [pad](SDL_GameControllerAxis a) { return (int)SDL_GameControllerGetAxis(pad, a); };
    auto button = [pad](SDL_GameControllerButton b) {
        return SDL_GameControllerGetButton(pad, b) != 0;
    };
    PadState &p = state[i];
    // A newly opened pad is read in full, which also overwrites what an earlier controller left in
    // the slot.
    if (!e) {
        p = {axis(SDL_CONTROLLER_AXIS_LEFTX),         axis(SDL_CONTROLLER_AXIS_LEFTY),
             axis(SDL_CONTROLLER_AXIS_RIGHTX),        axis(SDL_CONTROLLER_AXIS_RIGHTY),
             button(SDL_CONTROLLER_BUTTON_DPAD_UP),   button(SDL_CONTROLLER_BUTTON_DPAD_DOWN),
             button(SDL_CONTROLLER_BUTTON_DPAD_LEFT), button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
             button(SDL_CONTROLLER_BUTTON_A),         button(SDL_CONTROLLER_BUTTON_B),
             button(SDL_CONTROLLER_BUTTON_X),         button(SDL_CONTROLLER_BUTTON_Y),
             button(SDL_CONTROLLER_BUTTON_START),     button(SDL_CONTROLLER_BUTTON_BACK)};
    } else if (e->type == SDL_CONTROLLERAXISMOTION) {
        // In the order of SDL's axis numbers: axis 2 writes rightX. The triggers, 4 and 5, are
        // left out by the test below.
        int *axes[] = {&p.leftX, &p.leftY, &p.rightX, &p.rightY};
        if (e->caxis.axis < 4)
            *axes[e->caxis.axis] = e->caxis.value;
    } else {
        bool down = e->type == SDL_CONTROLLERBUTTONDOWN;
        switch (e->cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            p.dpadUp = down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            p.dpadDown = down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            p.dpadLeft = down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            p.dpadRight = down;
            break;
        case SDL_CONTROLLER_BUTTON_A:
            p.south = down;
            break;
        case SDL_CONTROLLER_BUTTON_B:
            p.east = down;
            break;
        case SDL_CONTROLLER_BUTTON_X:
            p.west = down;
            break;
        case SDL_CONTROLLER_BUTTON_Y:
            p.north = down;
            break;
        case SDL_CONTROLLER_BUTTON_START:
            p.start = down;
            break;
        case SDL_CONTROLLER_BUTTON_BACK:
            p.back = down;
            break;
        }
    }
    KeysReportPad(i, p);
}

static void OpenPad(int deviceIndex)
{
    if (!SDL_IsGameController(deviceIndex))
        return;
    // A device index shifts as devices come and go; the instance id stays with the device while it
    // is plugged in.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    int free = -1;
    for (int i = 0; i < kMaxPads; i++) {
        if (pads[i] && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads[i])) == id)
            return; // the start-up scan and its added event name the same device
        // The search goes on past a free slot: with slot 0 empty and this device in slot 1,
        // stopping early would open it twice.
        if (!pads[i] && free < 0)
            free = i;
    }
    if (free >= 0 && (pads[free] = SDL_GameControllerOpen(deviceIndex)))
        ReportPad(free);
}

static void ClosePad(SDL_JoystickID id)
{
    // By reference, so that the slot itself is cleared and its address gives the index.
    for (SDL_GameController *&pad : pads)
        if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) {
            SDL_GameControllerClose(pad);
            pad = nullptr;
            KeysReportPadGone(int(&pad - pads));
        }
}

void ControllersStart()
{
    // SDL counts subsystem starts, and ControllersStop undoes just one.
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
    // The controllers are closed while their subsystem is still running.
    for (SDL_GameController *&pad : pads)
        if (pad) {
            SDL_GameControllerClose(pad);
            pad = nullptr;
            KeysReportPadGone(int(&pad - pads));
        }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started = false;
}

void ControllerEvent(const SDL_Event &e)
{
    if (!started)
        return;
    // For an added device `which` is a device index; for the other events here it is an instance
    // id.
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        OpenPad(e.cdevice.which);
    } else if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
        ClosePad(e.cdevice.which);
    } else if (e.type == SDL_CONTROLLERBUTTONDOWN || e.type == SDL_CONTROLLERBUTTONUP ||
               e.type == SDL_CONTROLLERAXISMOTION) {
        SDL_JoystickID id = e.type == SDL_CONTROLLERAXISMOTION ? e.caxis.which : e.cbutton.which;
        for (int i = 0; i < kMaxPads; i++)
            if (pads[i] && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads[i])) == id)
                ReportPad(i, &e);
    }
}

int ControllerCount()
{
    int n = 0;
    for (SDL_GameController *pad : pads)
        n += pad != nullptr;
    return n;
}
