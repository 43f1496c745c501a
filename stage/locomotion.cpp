// locomotion.cpp -- camera keys, walking relative to the camera, the heading turn
#include "stage/locomotion.h"

// Turns the held keys into camera angles, a walking direction and a dragon heading, kept in
// globals that other stage code also reads and writes. CameraKeys changes pitch and yaw, ArrowKeys
// builds moveDir and swings the yaw after it, WalkStep moves the dragon along moveDir, and
// HeadingTurn turns the dragon to face that way. The order in UpdateStage matters, with
// ComputeForward before WalkStep, because later steps read what earlier ones left in the globals.
Vec3 dragonPos;
float viewPitch = 30;
float viewYaw;
float yawSpeed;
float dragonHeading;
Mat4 headingMatrix = MatrixIdentity();
Vec3 facingDir = {0, 0, 1};
float walkSpeed;
int walking;
int walkKeys;
Mat4 walkFrame;
float walkDivisor;

int cameraKeyUsed;
int moveKeyDown;
Vec3 moveDir;
int keyCode;
Vec3 forward;

void CameraKeys() {}
void ArrowKeys() {}
void ComputeForward() {}
void WalkStep() {}
void HeadingTurn() {}
void PitchReturn() {}
