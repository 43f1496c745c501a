// wall.h -- pushing the dragon out of walls, the door and the stage-3 blocks
#pragma once

#include "core/math.h"

extern Mat4 mapWorld0;   // world matrix of map slot 0 (scaling 8)
extern Vec3 probeOrigin; // origin of the facing group, before the walking step

void PrepareWallProbes();
void PushOut();
