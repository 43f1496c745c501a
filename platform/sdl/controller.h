// controller.h -- game controllers held as keys, beside the keyboard
//
// The sticks and buttons hold keys through the mapping of platform/shared/pad.h. Controllers
// may come and go while the game runs.
#pragma once

#include "platform/shared/pad.h"

union SDL_Event;

void ControllersStart(); // with the window: opens those already plugged in
void ControllersStop();
void ControllerEvent(const SDL_Event &e); // device added or removed
bool ControllerKeyDown(int vk);           // any open controller holds the key
int ControllerCount();                    // controllers open now
