// locomotion.h -- camera keys, walking relative to the camera, the heading turn
#pragma once

#include "core/math.h"
#include "stage/dragon.h"
#include "stage/stage_frame.h"

// Degrees between two unit vectors; a dot product rounded past +-1 is limited.
float AngleDegrees(Vec3 a, Vec3 b);
// The turn from a toward b: heading moves by step degrees, down when the y of b x a is
// below -0.01, otherwise up.
float TurnToward(float heading, Vec3 a, Vec3 b, float step);

void CameraKeys();     // S, W, A, D
void ArrowKeys();      // walking state and camera follow
void ComputeForward(); // dragon.forward from the heading
void WalkStep();
void HeadingTurn();
void PitchReturn();
