// locomotion.h -- camera keys, walking relative to the camera, the heading turn
#pragma once

#include "core/math.h"

extern Vec3 dragonPos;
extern float viewPitch;     // degrees, 30 at rest
extern float viewYaw;       // degrees, never wrapped
extern float yawSpeed;      // degrees per frame from A and D
extern float dragonHeading; // degrees, never wrapped
extern Mat4 headingMatrix;  // RotationY(dragonHeading), rebuilt before each turn
extern Vec3 facingDir;      // (0, 0, 1) turned by headingMatrix
extern float walkSpeed;     // 0..1 of the full speed
extern int walking;         // 1 while an arrow key is held
extern int walkKeys;        // key code when walkFrame was taken
extern Mat4 walkFrame;      // yawMatrix when the key combination began
extern float walkDivisor;   // full speed is 1 / walkDivisor per frame

// Values of one update.
extern int cameraKeyUsed;
extern int moveKeyDown;
extern Vec3 moveDir;
extern int keyCode;
extern Vec3 forward;

// Degrees between two unit vectors; a dot product rounded past +-1 is limited.
float AngleDegrees(Vec3 a, Vec3 b);
// The turn from a toward b: heading moves by step degrees, down when the y of b x a is
// below -0.01, otherwise up.
float TurnToward(float heading, Vec3 a, Vec3 b, float step);

void CameraKeys();     // S, W, A, D
void ArrowKeys();      // walking state and camera follow
void ComputeForward(); // forward from dragonHeading
void WalkStep();
void HeadingTurn();
void PitchReturn();
