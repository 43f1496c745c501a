// controller.h -- game controllers held as keys, beside the keyboard
//
// The game polls keys only; a controller's sticks and buttons hold the keys the
// player would press: left stick and d-pad the arrows, right stick the camera keys
// (up W, down S, left A, right D), south button X (jump), east or west button Z
// (fire), Start Enter and Back Escape. Controllers may come and go while the game runs.
#pragma once

#include "platform/pad.h"

union SDL_Event;

void ControllersStart(); // with the window: opens those already plugged in
void ControllersStop();
void ControllerEvent(const SDL_Event &e); // device added or removed
bool ControllerKeyDown(int vk);           // any open controller holds the key
int ControllerCount();                    // controllers open now
