// draw_stage.h -- drawing a stage frame in its fixed order, the rope pendulum, the door test
#pragma once

#include "core/math.h"

extern float pendulumAngle; // degrees, 7 at start
extern float pendulumSpeed;
extern int pendulumDir;
extern Mat4 pendulumMatrix;

void DrawStage();
