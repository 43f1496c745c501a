// particle_sets.h -- the three particle sets: the fire breath and the two candles' flames
//
// The breath and the candles spawn into them (alive flag, vector, base matrix in a free
// slot); render/particles.cpp ages them as it draws them, and the stage starts reset the
// flames' frame counters.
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
