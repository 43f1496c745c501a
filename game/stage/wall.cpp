// wall.cpp -- pushing the dragon out of walls, the door and the stage-3 blocks
#include "stage/wall.h"

#include "assets/probe.h"
#include "stage/door.h"
#include "stage/locomotion.h"
#include "stage/setup.h"

Mat4 mapWorld0;
Vec3 probeOrigin;

static const float kClearance = 3.0f;

void PrepareWallProbes()
{
    mapWorld0 =
        MatrixScaling(8, 8, 8) * MatrixRotationYawPitchRoll(0, 0, 0) * MatrixTranslation(0, 0, 0);
    probeOrigin = {dragonPos.x, dragonPos.y + 1, dragonPos.z};
}

// The nearest wall hit of a group decides its push; a hit beyond the clearance
// still counts as nearest, with no push.
struct WallGroup {
    float nearest;
    Vec3 best;
};

static void Probe(WallGroup &g, Vec3 origin, Vec3 dir, const MeshAsset &asset, const Mat4 &world)
{
    if (!asset.mesh)
        return;
    float hit = -1;
    Vec3 push = ProbeMesh(origin, dir, kClearance, asset, world, &hit);
    if (hit > 0 && hit < g.nearest) {
        g.nearest = hit;
        g.best = push * (1 / walkDivisor);
    }
}

int ListSolids(Solid out[kMaxSolids], const Mat4 *doorWorld)
{
    int n = 0;
    out[n++] = {&meshMap0, &mapWorld0};
    if (doorWorld)
        out[n++] = {&meshDoor, doorWorld};
    if (stageNo >= 2) {
        out[n++] = {&meshMap1, &mapWorld1};
        out[n++] = {&meshMap2, &mapWorld2};
    }
    if (stageNo >= 3) {
        out[n++] = {&meshFallBlock, &fallBlockWorld};
        for (int i = 0; i < 6; i++)
            out[n++] = {&meshMetalBox, &metalBoxWorld[i]};
        for (int k = 0; k < 3; k++)
            if (woodBoxGone[k] != 1)
                out[n++] = {&meshWoodBox, &woodBoxWorld[k]};
    }
    return n;
}

static void ProbeSolids(WallGroup &g, Vec3 origin, Vec3 dir, const Solid *solids, int count)
{
    for (int i = 0; i < count; i++)
        Probe(g, origin, dir, *solids[i].asset, *solids[i].world);
}

void PushOut()
{
    Mat4 doorWorld = DoorWorld();
    Solid solids[kMaxSolids];
    Vec3 total = {0, 0, 0};

    WallGroup g = {1000, {0, 0, 0}};
    ProbeSolids(g, probeOrigin, forward, solids, ListSolids(solids, &doorWorld));
    total += g.best;

    // The axis groups probe the solids without the door, from near the feet.
    int count = ListSolids(solids, nullptr);

    // +z: the door first, probed higher up so that it stops blocking once it has risen.
    Vec3 low = {dragonPos.x, dragonPos.y + 0.2f, dragonPos.z};
    g = {1000, {0, 0, 0}};
    Probe(g, {dragonPos.x, dragonPos.y + 4, dragonPos.z}, {0, 0, 1}, meshDoor, doorWorld);
    ProbeSolids(g, low, {0, 0, 1}, solids, count);
    total += g.best;

    static const Vec3 axes[3] = {{0, 0, -1}, {1, 0, 0}, {-1, 0, 0}};
    for (const Vec3 &dir : axes) {
        g = {1000, {0, 0, 0}};
        ProbeSolids(g, low, dir, solids, count);
        total += g.best;
    }

    dragonPos += total;
}
