// wall.h -- pushing the dragon out of walls, the door and the stage-3 blocks
#pragma once

#include "core/math.h"

struct MeshAsset;

// A solid object of the stage: the walls and the camera probe these.
struct Solid {
    const MeshAsset *asset;
    const Mat4 *world;
};
enum { kMaxSolids = 14 };

// Every solid object, in the order the probes try them: map 0, the door (when doorWorld
// is given), maps 1 and 2 from stage 2 on, and in stage 3 the hanging block, the six
// metal boxes and the wood boxes not yet burnt away. Returns how many.
int ListSolids(Solid out[kMaxSolids], const Mat4 *doorWorld);

void PrepareWallProbes();
void PushOut();
