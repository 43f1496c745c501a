// locomotion.cpp -- camera keys, walking relative to the camera, the heading turn
#include "stage/locomotion.h"

#include <cmath>

#include "core/fmath.h"
#include "shell/scene.h"
#include "stage/breath.h"
#include "stage/stage_frame.h"

// Turns the held keys into camera angles and into the dragon's walk, one step per stage update.
// The arrow keys leave a direction in dragon.moveDir and a speed in dragon.walkSpeed; the walk
// step moves the position with them, and the heading then turns toward the same direction. That
// order matters, because moveDir is rebuilt on each update and the walk step fills it in when the
// dragon is coasting.
DragonState dragon;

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

// With a along +x and b along +z, side is 1 and the heading rises, the way from +z to +x. Exactly
// opposite vectors give 0 and also turn up, so a full reversal still gets started.
float TurnToward(float heading, Vec3 a, Vec3 b, float step)
{
    float side = a.x * b.z - a.z * b.x;
    return side < -0.01f ? heading - step : heading + step;
}

void CameraKeys()
{
    // PitchReturn reads this late in the same update and leaves the pitch alone while it is set.
    camera.keyUsed = 0;
    if (FrameKeyDown(GAME_TILT_DOWN)) {
        camera.keyUsed = 1;
        if (camera.pitch > 1.5f)
            camera.pitch = camera.pitch - camera.pitch / 25;
    }
    if (FrameKeyDown(GAME_TILT_UP)) {
        camera.keyUsed = 1;
        // A 25th of the way to 80 per frame: 30 becomes 32, and the steps shrink near the limit.
        if (camera.pitch < 80)
            camera.pitch = camera.pitch + (80 - camera.pitch) / 25;
    }
    if (FrameKeyDown(GAME_CAMERA_LEFT)) {
        camera.keyUsed = 1;
        // Reversing keeps the speed already built up: -1.2 becomes 1.2 at once, then 1.3.
        if (camera.yawSpeed < 0)
            camera.yawSpeed = -camera.yawSpeed;
        if (camera.yawSpeed < 1.5f)
            camera.yawSpeed = camera.yawSpeed + 0.1f;
        camera.yaw = camera.yaw + camera.yawSpeed;
    } else if (camera.yawSpeed > 0) {
        camera.yawSpeed = camera.yawSpeed - 0.1f;
        if (camera.yawSpeed < 0.1f)
            camera.yawSpeed = 0;
        camera.yaw = camera.yaw + camera.yawSpeed;
    }
    if (FrameKeyDown(GAME_CAMERA_RIGHT)) {
        camera.keyUsed = 1;
        if (camera.yawSpeed > 0)
            camera.yawSpeed = -camera.yawSpeed;
        if (camera.yawSpeed > -1.5f)
            camera.yawSpeed = camera.yawSpeed - 0.1f;
        camera.yaw = camera.yaw + camera.yawSpeed;
    } else if (camera.yawSpeed < 0) {
        camera.yawSpeed = camera.yawSpeed + 0.1f;
        if (camera.yawSpeed > -0.1f)
            camera.yawSpeed = 0;
        camera.yaw = camera.yaw + camera.yawSpeed;
    }
}

// An arrow key's direction, turned by the camera the walk started under.
static void AddArrow(Vec3 local)
{
    // The latched frame keeps a held key pointing one way; with the live yaw matrix the walk would
    // bend along with the camera that follows it.
    const Mat4 &frame = dragon.walking == 1 ? dragon.walkFrame : camera.yawMatrix;
    dragon.moveDir += Vec3TransformCoord(local, frame);
    dragon.arrowDown = 1;
}

void ArrowKeys()
{
    dragon.moveDir = {0, 0, 0};
    dragon.arrowDown = 0;
    dragon.arrowCode = 0;

    if (FrameKeyDown(GAME_WALK_UP)) {
        AddArrow({0, 0, 1});
        dragon.arrowCode = 1;
    } else if (FrameKeyDown(GAME_WALK_DOWN)) {
        AddArrow({0, 0, -1});
        dragon.arrowCode = 16;
    }
    if (FrameKeyDown(GAME_WALK_LEFT)) {
        AddArrow({-1, 0, 0});
        // Up with left gives 257: the sums differ for each combination, so one comparison with
        // walkArrows notices a changed key.
        dragon.arrowCode = dragon.arrowCode + 256;
    } else if (FrameKeyDown(GAME_WALK_RIGHT)) {
        AddArrow({1, 0, 0});
        dragon.arrowCode = dragon.arrowCode + 4096;
    }

    if (dragon.arrowDown == 0) {
        dragon.walking = 0;
        // Full speed runs out in 8 frames, against about 20 to build up.
        dragon.walkSpeed = dragon.walkSpeed - 0.13f;
        if (dragon.walkSpeed < 0)
            dragon.walkSpeed = 0;
        return;
    }

    dragon.walkSpeed = dragon.walkSpeed + 0.05f;
    if (dragon.walkSpeed > 1)
        dragon.walkSpeed = 1;
    if (dragon.walking == 0) {
        dragon.walkFrame = camera.yawMatrix;
        dragon.walking = 1;
        dragon.walkArrows = dragon.arrowCode;
    } else if (dragon.arrowCode != dragon.walkArrows) {
        // The new frame turns the keys from the next frame on.
        dragon.walkFrame = camera.yawMatrix;
        dragon.walkArrows = dragon.arrowCode;
    }

    // The camera swings behind the walk, a 40th of the angle per frame.
    dragon.moveDir = Vec3Normalize(dragon.moveDir);
    Vec3 cameraForward = Vec3TransformCoord({0, 0, 1}, MatrixRotationY(camera.yaw * kDegToRad));
    // The halfway vector halves the angle, and a 20th of that makes the 40th. At yaw 0, walking
    // along +x, it lies 45 degrees off and yaw rises by 2.25.
    Vec3 halfway = Vec3Normalize(cameraForward + dragon.moveDir);
    camera.yaw =
        TurnToward(camera.yaw, dragon.moveDir, halfway, AngleDegrees(dragon.moveDir, halfway) / 20);
}

void ComputeForward()
{
    dragon.forward = Vec3TransformCoord({0, 0, 1}, MatrixRotationY(dragon.heading * kDegToRad));
}

void WalkStep()
{
    if (dragon.moveDir.x == 0 && dragon.moveDir.y == 0 && dragon.moveDir.z == 0)
        dragon.moveDir = dragon.forward; // coasting: straight ahead, not along the last walk
    dragon.moveDir = Vec3Normalize(dragon.moveDir);
    // Breathing fire holds the position only; moveDir stays set, so HeadingTurn can still turn the
    // dragon.
    if (fire.breathing == 0) {
        float inv = 1 / dragon.walkDivisor;
        dragon.pos.x = dragon.pos.x + dragon.moveDir.x * inv * dragon.walkSpeed;
        dragon.pos.y = dragon.pos.y + dragon.moveDir.y * inv * dragon.walkSpeed;
        dragon.pos.z = dragon.pos.z + dragon.moveDir.z * inv * dragon.walkSpeed;
    }
}

void HeadingTurn()
{
    dragon.headingMatrix = MatrixRotationY(dragon.heading * kDegToRad);
    dragon.facing = Vec3TransformNormal({0, 0, 1}, dragon.headingMatrix);
    float angle = AngleDegrees(dragon.moveDir, dragon.facing);
    // A 90 degree turn takes twelve steps of 7 and a last one of 6, which lands on the direction
    // instead of swinging past it.
    if (angle >= 0.0001f) // at most 7 degrees a frame
        dragon.heading =
            TurnToward(dragon.heading, dragon.moveDir, dragon.facing, angle < 7 ? angle : 7);
}

void PitchReturn()
{
    if (camera.keyUsed != 0)
        return;
    if (camera.pitch < 30)
        camera.pitch = camera.pitch + (30 - camera.pitch) / 25;
    if (camera.pitch > 30)
        camera.pitch = camera.pitch - (camera.pitch - 30) / 25;
}
