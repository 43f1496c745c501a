// animate.h -- the dragon's oscillators, its matrices, footsteps and the music poll
#pragma once

#include "core/math.h"

extern int tailAngle, tailDir;
extern float wingAngle, wingDir;
extern int legSwing, legDir, bodySway;

extern Mat4 bodyWorld;
extern Mat4 tailMatrix, rWingMatrix, lWingMatrix, rFootMatrix, lHandMatrix, lFootMatrix,
    rHandMatrix, headMatrix, jawMatrix; // body-local; made world by the drawing
extern Mat4 dragonTranslation;
extern Mat4 rootMatrix;

void MusicPoll();
void PlayFootsteps();
void AnimateDragon();
