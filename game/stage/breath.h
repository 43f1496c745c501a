// breath.h -- fire breath: pose, particles, light, aim and the burning ray
#pragma once

#include "core/math.h"

extern int breathing;    // Z held on the ground in this update
extern float breathPose; // degrees 0..30
extern Vec3 rayOrigin;   // burning ray origin, taken before the ground lifts the dragon

void BreathStart();   // breathing flag, breath particle, fire light
void AimBreath();     // turn toward the nearest target
void BreathPose();    // pose ramp and light switch-off
void TakeRayOrigin(); // after the push-out, before the ground contact
void BurningRay();    // lights candles, burns boxes and the rope
