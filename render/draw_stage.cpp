// draw_stage.cpp -- drawing a stage frame in its fixed order, the rope pendulum, the door test
#include "render/draw_stage.h"

float pendulumAngle = 7.0f;
float pendulumSpeed;
int pendulumDir;
Mat4 pendulumMatrix;

void DrawStage() {}
