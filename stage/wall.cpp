// wall.cpp -- pushing the dragon out of walls, the door and the stage-3 blocks
#include "stage/wall.h"

Mat4 mapWorld0;
Vec3 probeOrigin;

void PrepareWallProbes() {}
void PushOut() {}
