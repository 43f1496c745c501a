// locomotion.cpp -- camera keys, walking relative to the camera, the heading turn
#include "stage/locomotion.h"

#include <cmath>

#include "core/fmath.h"
#include "shell/scene.h"
#include "stage/breath.h"
#include "stage/stage_frame.h"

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

// Angle in degrees between two unit vectors. Rounding can push their dot product
// just past +-1, where acos has no value; limiting it keeps the turn at 0 (or 180).
float AngleDegrees(Vec3 a, Vec3 b)
{
    double d = Vec3Dot(a, b);
    if (d > 1.0)
        d = 1.0;
    if (d < -1.0)
        d = -1.0;
    float rad = (float)AcosD(d);
    return rad * 57.295776f;
}

float TurnToward(float heading, Vec3 a, Vec3 b, float step)
{
    float side = a.x * b.z - a.z * b.x;
    return side < -0.01f ? heading - step : heading + step;
}

void CameraKeys()
{
    cameraKeyUsed = 0;
    if (FrameKeyDown(GAME_TILT_DOWN)) {
        cameraKeyUsed = 1;
        if (viewPitch > 1.5f)
            viewPitch = viewPitch - viewPitch / 25;
    }
    if (FrameKeyDown(GAME_TILT_UP)) {
        cameraKeyUsed = 1;
        if (viewPitch < 80)
            viewPitch = viewPitch + (80 - viewPitch) / 25;
    }
    if (FrameKeyDown(GAME_CAMERA_LEFT)) {
        cameraKeyUsed = 1;
        if (yawSpeed < 0)
            yawSpeed = -yawSpeed;
        if (yawSpeed < 1.5f)
            yawSpeed = yawSpeed + 0.1f;
        viewYaw = viewYaw + yawSpeed;
    } else if (yawSpeed > 0) {
        yawSpeed = yawSpeed - 0.1f;
        if (yawSpeed < 0.1f)
            yawSpeed = 0;
        viewYaw = viewYaw + yawSpeed;
    }
    if (FrameKeyDown(GAME_CAMERA_RIGHT)) {
        cameraKeyUsed = 1;
        if (yawSpeed > 0)
            yawSpeed = -yawSpeed;
        if (yawSpeed > -1.5f)
            yawSpeed = yawSpeed - 0.1f;
        viewYaw = viewYaw + yawSpeed;
    } else if (yawSpeed < 0) {
        yawSpeed = yawSpeed + 0.1f;
        if (yawSpeed > -0.1f)
            yawSpeed = 0;
        viewYaw = viewYaw + yawSpeed;
    }
}

// An arrow key's direction, turned by the camera the walk started under.
static void AddArrow(Vec3 local)
{
    const Mat4 &frame = walking == 1 ? walkFrame : yawMatrix;
    moveDir += Vec3TransformCoord(local, frame);
    moveKeyDown = 1;
}

void ArrowKeys()
{
    moveDir = {0, 0, 0};
    moveKeyDown = 0;
    keyCode = 0;

    if (FrameKeyDown(GAME_WALK_UP)) {
        AddArrow({0, 0, 1});
        keyCode = 1;
    } else if (FrameKeyDown(GAME_WALK_DOWN)) {
        AddArrow({0, 0, -1});
        keyCode = 16;
    }
    if (FrameKeyDown(GAME_WALK_LEFT)) {
        AddArrow({-1, 0, 0});
        keyCode = keyCode + 256;
    } else if (FrameKeyDown(GAME_WALK_RIGHT)) {
        AddArrow({1, 0, 0});
        keyCode = keyCode + 4096;
    }

    if (moveKeyDown == 0) {
        walking = 0;
        walkSpeed = walkSpeed - 0.13f;
        if (walkSpeed < 0)
            walkSpeed = 0;
        return;
    }

    walkSpeed = walkSpeed + 0.05f;
    if (walkSpeed > 1)
        walkSpeed = 1;
    if (walking == 0) {
        walkFrame = yawMatrix;
        walking = 1;
        walkKeys = keyCode;
    } else if (keyCode != walkKeys) {
        // The new frame turns the keys from the next frame on.
        walkFrame = yawMatrix;
        walkKeys = keyCode;
    }

    // The camera swings behind the walk, a 40th of the angle per frame.
    moveDir = Vec3Normalize(moveDir);
    Vec3 cameraForward = Vec3TransformCoord({0, 0, 1}, MatrixRotationY(viewYaw * kDegToRad));
    Vec3 halfway = Vec3Normalize(cameraForward + moveDir);
    viewYaw = TurnToward(viewYaw, moveDir, halfway, AngleDegrees(moveDir, halfway) / 20);
}

void ComputeForward()
{
    forward = Vec3TransformCoord({0, 0, 1}, MatrixRotationY(dragonHeading * kDegToRad));
}

void WalkStep()
{
    if (moveDir.x == 0 && moveDir.y == 0 && moveDir.z == 0)
        moveDir = forward; // coasting: straight ahead, not along the last walk
    moveDir = Vec3Normalize(moveDir);
    if (breathing == 0) {
        float inv = 1 / walkDivisor;
        dragonPos.x = dragonPos.x + moveDir.x * inv * walkSpeed;
        dragonPos.y = dragonPos.y + moveDir.y * inv * walkSpeed;
        dragonPos.z = dragonPos.z + moveDir.z * inv * walkSpeed;
    }
}

void HeadingTurn()
{
    headingMatrix = MatrixRotationY(dragonHeading * kDegToRad);
    facingDir = Vec3TransformNormal({0, 0, 1}, headingMatrix);
    float angle = AngleDegrees(moveDir, facingDir);
    if (angle >= 0.0001f) // at most 7 degrees a frame
        dragonHeading = TurnToward(dragonHeading, moveDir, facingDir, angle < 7 ? angle : 7);
}

void PitchReturn()
{
    if (cameraKeyUsed != 0)
        return;
    if (viewPitch < 30)
        viewPitch = viewPitch + (30 - viewPitch) / 25;
    if (viewPitch > 30)
        viewPitch = viewPitch - (viewPitch - 30) / 25;
}
