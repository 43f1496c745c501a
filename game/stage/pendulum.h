// pendulum.h -- the rope pendulum of stage 3 and the block hanging from it
#pragma once

#include "stage/workshop.h"

// Stage 3, after the camera and before the drawing: the rope swings while it holds, and
// the block hangs from it or lies where it fell.
void SwingPendulum();
