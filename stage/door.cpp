// door.cpp -- the exit door rising once both candles burn
#include "stage/door.h"

int doorTimer;
float doorShakeStep = 0.05f;
int doorShakeCount;

void UpdateDoor() {}
