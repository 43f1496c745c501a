// dragon.h -- the dragon: where it stands and faces, its walk, its jump, its body
//
// Moved by locomotion.cpp (the walk and the heading), jump.cpp and ground.cpp (up and down),
// wall.cpp (out of the walls) and animate.cpp (the body), in the order of stage/update.cpp.
#pragma once

#include "core/math.h"

struct DragonState {
    Vec3 pos;
    float heading;                         // degrees, never wrapped
    Mat4 headingMatrix = MatrixIdentity(); // RotationY(heading), rebuilt before each turn
    Vec3 facing = {0, 0, 1};               // (0, 0, 1) turned by headingMatrix

    // Walking, relative to the camera.
    float walkSpeed;   // 0..1 of the full speed
    float walkDivisor; // full speed is 1 / walkDivisor per frame
    int walking;       // 1 while an arrow key is held
    int walkArrows;    // the arrow code when walkFrame was taken
    Mat4 walkFrame;    // the camera's yaw matrix when that combination of arrows began
    // Values of one update.
    int arrowDown;    // an arrow key is held
    int arrowCode;    // which: 1 up, 16 down, plus 256 left or 4096 right
    Vec3 moveDir;     // where the arrows walk, turned by the camera
    Vec3 forward;     // (0, 0, 1) turned by the heading
    Vec3 probeOrigin; // origin of the wall probe ahead, before the walking step

    // Jumping, fluttering and falling.
    int jumping;
    int jumpFrame;
    float jumpPower;
    int jumpLatch; // the jump key is held since it last jumped; freed on the ground
    int fluttering;
    int onGround;
    float fallSpeed;
    Mat4 shadowWorld;

    // The body: its oscillators, and the matrices its parts are drawn with, body-local
    // until the drawing makes them world matrices.
    int tailAngle, tailDir;
    float wingAngle, wingDir;
    int legSwing, legDir, bodySway;
    Mat4 bodyWorld;
    Mat4 tailMatrix, rWingMatrix, lWingMatrix, rFootMatrix, lHandMatrix, lFootMatrix, rHandMatrix,
        headMatrix, jawMatrix;
    Mat4 translation;                   // to pos
    Mat4 rootMatrix = MatrixIdentity(); // headingMatrix, then translation
};
extern DragonState dragon;
