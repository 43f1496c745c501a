// breath.h -- fire breath: pose, particles, light, aim and the burning ray
#pragma once

#include "core/math.h"
#include "platform/gfx.h"

struct FireState {
    int breathing;  // Z held on the ground in this update
    float pose;     // degrees 0..30, the bow of the breath
    Vec3 rayOrigin; // burning ray origin, taken before the ground lifts the dragon
    Light light;    // device light 2, at the mouth while the dragon breathes
    // The breath's particles, spawned into a free slot, aged by render/particles.cpp as it
    // draws them: alive, age in frames, direction, base matrix.
    int alive[16], frame[16];
    Vec3 dir[16];
    Mat4 base[16];
};
extern FireState fire;

void BreathStart();   // breathing flag, breath particle, fire light
void AimBreath();     // turn toward the nearest target
void BreathPose();    // pose ramp and light switch-off
void TakeRayOrigin(); // after the push-out, before the ground contact
void BurningRay();    // lights candles, burns boxes and the rope
