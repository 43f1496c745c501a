// falling.h -- the metal stacks and the hanging block of stage 3
#pragma once

#include "stage/workshop.h"

void UpdateFallingBlocks();
