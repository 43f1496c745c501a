// pad.h -- a game controller's sticks and buttons as the keys they hold
//
// The mapping is the same on every platform: left stick and d-pad the arrows, right
// stick the camera keys (up W, down S, left A, right D), south button X (jump), east
// or west button Z (fire), Start Enter and Back Escape.
#pragma once

// One controller's inputs: axes -32768..32767, y down positive.
struct PadState {
    int leftX, leftY, rightX, rightY;
    bool dpadUp, dpadDown, dpadLeft, dpadRight;
    bool south, east, west, start, back;
};

constexpr int kStickDeadZone = 8000; // about a quarter of the throw: a resting stick drifts

bool PadHoldsKey(const PadState &pad, int vk); // vk as in platform/window.h
