// input.h -- the keyboard as the game polls it
//
// The keys of a frame come from the platform, or from a demo being replayed;
// a recorded demo stores them. They are sampled once at the start of each frame.
#pragma once

#include "platform/window.h"

short GetAsyncKeyState(int vk);   // bit 15 set while the key is down
