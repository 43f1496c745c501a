// controller.h -- game controllers held as keys, beside the keyboard
//
// The game polls keys only; a controller's sticks and buttons hold the keys the
// player would press: left stick and d-pad the arrows, right stick the camera keys
// (up W, down S, left A, right D), south button X (jump), east or west button Z
// (fire), Start Enter and Back Escape. Controllers may come and go while the game runs.
#pragma once

union SDL_Event;

// One controller's inputs as SDL reports them: axes -32768..32767, y down positive.
struct PadState {
    int leftX, leftY, rightX, rightY;
    bool dpadUp, dpadDown, dpadLeft, dpadRight;
    bool south, east, west, start, back;
};

constexpr int kStickDeadZone = 8000; // about a quarter of the throw: a resting stick drifts

bool PadHoldsKey(const PadState &pad, int vk); // the mapping; vk as in platform/window.h

void ControllersStart(); // with the window: opens those already plugged in
void ControllersStop();
void ControllerEvent(const SDL_Event &e); // device added or removed
bool ControllerKeyDown(int vk);           // any open controller holds the key
int ControllerCount();                    // controllers open now
