// door.h -- the exit door rising once both candles burn
#pragma once

extern int doorTimer;
extern float doorShakeStep;
extern int doorShakeCount;

void UpdateDoor();
