// breath.h -- fire breath: pose, particles, light, aim and the burning ray
#pragma once

extern int breathing;         // Z held on the ground in this update
extern float breathPose;      // degrees 0..30

void BreathStart();           // breathing flag, breath particle, fire light
void AimBreath();             // turn toward the nearest target
void BreathPose();            // pose ramp and light switch-off
void BurningRay();            // lights candles, burns boxes and the rope
