// trace_vars.cpp -- the globals the trace writes, by their names in the game
#include "render/particles.h"
#include "shell/loop.h"
#include "shell/trace.h"
#include "stage/animate.h"
#include "stage/breath.h"
#include "stage/candles.h"
#include "stage/door.h"
#include "stage/falling.h"
#include "stage/ground.h"
#include "stage/jump.h"
#include "stage/lights.h"
#include "stage/locomotion.h"
#include "stage/particle_sets.h"
#include "stage/pendulum.h"
#include "stage/setup.h"
#include "stage/stage_frame.h"
#include "stage/wall.h"
#include "title/title.h"

// Builds the table that tells the trace which globals to write and how to read them. V describes a
// single variable and A an array; both turn the variable's own name into the field's name, so
// renaming a variable also changes the trace's output and the name to ask for when selecting
// fields. The table holds addresses, not values, so TraceFrame picks up whatever the variables
// hold when it runs. V's count of 0 makes the value appear without brackets.
#define V(name, kind)                                                                              \
    {                                                                                              \
#name, kind, &name, 0                                                                      \
    }
// The array's name stands for the address of its first element, so no & is needed. Nothing
// compares n with the array's real length: it must not be larger, or PutOne reads past the end,
// and a smaller n leaves the last elements out. A(metalBoxSpeed, TR_FLOAT, 6) becomes
// {"metalBoxSpeed", TR_FLOAT, metalBoxSpeed, 6}, which PutOne is called on with i from 0 to 5.
#define A(name, kind, n)                                                                           \
    {                                                                                              \
#name, kind, name, n                                                                       \
    }

// Each kind must match its variable's type, because the pointer is stored as const void * and the
// compiler cannot check it. Rows may be added anywhere above the null name, which is what stops
// the loop in TraceOpen; their order is the order of the fields in a line. The extern declaration
// in trace.h must stay included, since a const array at this level is otherwise private to its own
// source file and trace.cpp could not link to it.
const TraceVar traceVars[] = {
    // frame loop and title
    V(currentScene, TR_SCENE),
    V(escLatch, TR_INT),
    V(startRequested, TR_INT),
    V(fadeAlpha, TR_INT),
    V(blinkAlpha, TR_INT),
    V(blinkStep, TR_INT),
    // start-up
    V(candleLight1, TR_LIGHT),
    V(fireLight, TR_LIGHT),
    V(candleLight2, TR_LIGHT),
    // stage frame and camera
    V(cameraEye, TR_VEC3),
    V(cameraAt, TR_VEC3),
    V(cameraUp, TR_VEC3),
    A(rootHistory, TR_MAT4, 15),
    V(yawMatrix, TR_MAT4),
    // locomotion
    V(dragonPos, TR_VEC3),
    V(viewPitch, TR_FLOAT),
    V(viewYaw, TR_FLOAT),
    V(yawSpeed, TR_FLOAT),
    V(dragonHeading, TR_FLOAT),
    V(headingMatrix, TR_MAT4),
    V(facingDir, TR_VEC3),
    V(walkSpeed, TR_FLOAT),
    V(walking, TR_INT),
    V(walkKeys, TR_INT),
    V(walkFrame, TR_MAT4),
    V(walkDivisor, TR_FLOAT),
    V(cameraKeyUsed, TR_INT),
    V(moveKeyDown, TR_INT),
    V(moveDir, TR_VEC3),
    V(keyCode, TR_INT),
    V(forward, TR_VEC3),
    // wall push-out
    V(mapWorld0, TR_MAT4),
    V(probeOrigin, TR_VEC3),
    // breath
    V(breathing, TR_INT),
    V(breathPose, TR_FLOAT),
    V(rayOrigin, TR_VEC3),
    // candles
    V(candle1Lit, TR_INT),
    V(candle2Lit, TR_INT),
    // ground
    V(shadowWorld, TR_MAT4),
    // jump
    V(jumping, TR_INT),
    V(jumpFrame, TR_INT),
    V(jumpPower, TR_FLOAT),
    V(jumpKeyLatch, TR_INT),
    V(fluttering, TR_INT),
    V(onGround, TR_INT),
    V(fallSpeed, TR_FLOAT),
    // falling blocks
    A(metalBoxSpeed, TR_FLOAT, 6),
    // body animation
    V(tailAngle, TR_INT),
    V(tailDir, TR_INT),
    V(wingAngle, TR_FLOAT),
    V(wingDir, TR_FLOAT),
    V(legSwing, TR_INT),
    V(legDir, TR_INT),
    V(bodySway, TR_INT),
    V(bodyWorld, TR_MAT4),
    V(tailMatrix, TR_MAT4),
    V(rWingMatrix, TR_MAT4),
    V(lWingMatrix, TR_MAT4),
    V(rFootMatrix, TR_MAT4),
    V(lHandMatrix, TR_MAT4),
    V(lFootMatrix, TR_MAT4),
    V(rHandMatrix, TR_MAT4),
    V(headMatrix, TR_MAT4),
    V(jawMatrix, TR_MAT4),
    V(dragonTranslation, TR_MAT4),
    V(rootMatrix, TR_MAT4),
    // door
    V(doorTimer, TR_INT),
    V(doorShakeStep, TR_FLOAT),
    V(doorShakeCount, TR_INT),
    // stage set-up
    V(stageNo, TR_INT),
    V(doorPos, TR_VEC3),
    V(mapWorld1, TR_MAT4),
    V(mapWorld2, TR_MAT4),
    V(candle1Matrix, TR_MAT4),
    V(candle2Matrix, TR_MAT4),
    A(metalBoxPos, TR_VEC3, 6),
    A(woodBoxPos, TR_VEC3, 3),
    A(metalBoxWorld, TR_MAT4, 6),
    A(woodBoxWorld, TR_MAT4, 3),
    A(woodBoxRemain, TR_INT, 3),
    A(woodBoxGone, TR_INT, 3),
    A(ropeWorld, TR_MAT4, 12),
    V(ropeBurnt, TR_INT),
    V(fallBlockPos, TR_VEC3),
    V(fallBlockWorld, TR_MAT4),
    V(fallBlockSpeed, TR_FLOAT),
    // stage drawing
    V(pendulumAngle, TR_FLOAT),
    V(pendulumSpeed, TR_FLOAT),
    V(pendulumDir, TR_INT),
    V(pendulumMatrix, TR_MAT4),
    // particles
    A(fireAlive, TR_INT, 16),
    A(fireFrame, TR_INT, 16),
    A(fireDir, TR_VEC3, 16),
    A(fireBase, TR_MAT4, 16),
    A(flame1Alive, TR_INT, 16),
    A(flame1Frame, TR_INT, 16),
    A(flame1Rise, TR_VEC3, 16),
    A(flame1Base, TR_MAT4, 16),
    A(flame2Alive, TR_INT, 16),
    A(flame2Frame, TR_INT, 16),
    A(flame2Rise, TR_VEC3, 16),
    A(flame2Base, TR_MAT4, 16),
    {nullptr, TR_INT, nullptr, 0},
};
