// pendulum.h -- the rope pendulum of stage 3 and the block hanging from it
#pragma once

#include "core/math.h"

extern float pendulumAngle; // degrees, 7 at start
extern float pendulumSpeed;
extern int pendulumDir;
extern Mat4 pendulumMatrix;

// Stage 3, after the camera and before the drawing: the rope swings while it holds, and
// the block hangs from it or lies where it fell.
void SwingPendulum();
