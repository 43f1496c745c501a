// stage_frame.h -- the stage scene's frame and the chase camera
#pragma once

#include "core/math.h"

// The chase camera: its angles, which the camera keys turn, and where it stands.
struct CameraState {
    Vec3 eye;            // camera position, also the listener's
    Vec3 at = {0, 0, 1}; // look-at point
    Vec3 up = {0, 1, 0}; // (0, 1, 0)
    // The dragon's root matrix of the last 15 frames, entry 0 newest, all with the newest's
    // x and z: the camera lags behind in height and heading only.
    Mat4 rootHistory[15];
    Mat4 yawMatrix = MatrixIdentity(); // RotationY(yaw) as the last frame left it
    float pitch = 30;                  // degrees, 30 at rest
    float yaw;                         // degrees, never wrapped
    float yawSpeed;                    // degrees per frame from A and D
    int keyUsed; // a camera key was held in this update, or a long fall tilted the camera
};
extern CameraState camera;

// StageFrame, one stage frame, is declared with the other scene in shell/scene.h.
void PlaceCamera();      // eye, look-at, listener, view and projection
void ShiftRootHistory(); // called by the update before rootMatrix is rebuilt
