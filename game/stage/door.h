// door.h -- the exit door rising once both candles burn
#pragma once

#include "core/math.h"

struct DoorState {
    Vec3 pos = {0, 0, 50}; // where the stage puts it, shaking sideways as it rises
    int timer;             // frames since both candles burn
    float shakeStep = 0.05f;
    int shakeCount;
};
extern DoorState door;

void UpdateDoor();
Mat4 DoorWorld(); // scaling 8, then the door's place
