// door.h -- the exit door rising once both candles burn
#pragma once

#include "core/math.h"

extern int doorTimer;
extern float doorShakeStep;
extern int doorShakeCount;

void UpdateDoor();
Mat4 DoorWorld(); // scaling 8, then the door's place
