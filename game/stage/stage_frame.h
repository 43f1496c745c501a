// stage_frame.h -- the stage scene's frame and the chase camera
#pragma once

#include "core/math.h"

extern Vec3 cameraEye;       // camera position, also the listener's
extern Vec3 cameraAt;        // look-at point
extern Vec3 cameraUp;        // (0, 1, 0)
extern Mat4 rootHistory[15]; // rootMatrix of the last 15 frames, entry 0 newest; x, z of the newest
extern Mat4 yawMatrix;       // RotationY(viewYaw) as the last frame left it

// StageFrame, one stage frame, is declared with the other scene in shell/scene.h.
void PlaceCamera();      // eye, look-at, listener, view and projection
void ShiftRootHistory(); // called by the update before rootMatrix is rebuilt
