// falling.cpp -- the metal stacks and the hanging block of stage 3
#include "stage/falling.h"

float metalBoxSpeed[6];

void UpdateFallingBlocks() {}
