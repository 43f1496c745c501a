// workshop.h -- what moves in stage 3: the box stacks, the rope and the block it holds
//
// Placed by setup.cpp, burnt by breath.cpp, dropped by falling.cpp, swung by pendulum.cpp.
#pragma once

#include "core/math.h"

struct WorkshopState {
    // Metal boxes 2k and 2k + 1 stand on wood box k; a burnt-away wood box drops its stack.
    Vec3 metalBoxPos[6];
    Mat4 metalBoxWorld[6];
    float metalBoxSpeed[6];
    Vec3 woodBoxPos[3];
    Mat4 woodBoxWorld[3];
    int woodBoxRemain[3] = {100, 100, 100}; // what is left of it, in frames of fire
    int woodBoxGone[3];
    // The fixed rope's ten segments, then the two that hang from the pendulum.
    Mat4 ropeWorld[12];
    int ropeBurnt;
    Vec3 fallBlockPos; // where it lies once the rope has burnt
    Mat4 fallBlockWorld;
    float fallBlockSpeed;
    float pendulumAngle = 7; // degrees, 7 at start
    float pendulumSpeed;
    int pendulumDir;
    Mat4 pendulumMatrix;
};
extern WorkshopState workshop;
