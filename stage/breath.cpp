// breath.cpp -- fire breath: pose, particles, light, aim and the burning ray
#include "stage/breath.h"

int breathing;
float breathPose;

void BreathStart() {}
void AimBreath() {}
void BreathPose() {}
void BurningRay() {}
