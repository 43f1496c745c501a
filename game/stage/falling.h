// falling.h -- the metal stacks and the hanging block of stage 3
#pragma once

extern float metalBoxSpeed[6];

void UpdateFallingBlocks();
