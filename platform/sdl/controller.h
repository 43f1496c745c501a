// controller.h -- game controllers through SDL's game-controller interface
//
// Each open controller's sticks and buttons go to platform/keys.h at every change.
// Controllers may come and go while the game runs.
#pragma once

union SDL_Event;

void ControllersStart(); // with the window: opens those already plugged in
void ControllersStop();
void ControllerEvent(const SDL_Event &e); // plugged in or out, a button or a stick moved
int ControllerCount();                    // controllers open now
