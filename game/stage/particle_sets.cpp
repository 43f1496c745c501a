// particle_sets.cpp -- the three particle sets: the fire breath and the two candles' flames
#include "stage/particle_sets.h"

int fireAlive[16], fireFrame[16];
Vec3 fireDir[16];
Mat4 fireBase[16];
int flame1Alive[16], flame1Frame[16];
Vec3 flame1Rise[16];
Mat4 flame1Base[16];
int flame2Alive[16], flame2Frame[16];
Vec3 flame2Rise[16];
Mat4 flame2Base[16];
