// particles.h -- fire breath and candle flame particles
#pragma once

#include "core/math.h"

extern int fireAlive[16], fireFrame[16];
extern Vec3 fireDir[16];
extern Mat4 fireBase[16];
extern int flame1Alive[16], flame1Frame[16];
extern Vec3 flame1Rise[16];
extern Mat4 flame1Base[16];
extern int flame2Alive[16], flame2Frame[16];
extern Vec3 flame2Rise[16];
extern Mat4 flame2Base[16];

void DrawParticles();
int GameRand(); // the C runtime's generator: state*214013+2531011, seed 1
