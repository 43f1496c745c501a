// wall.cpp -- pushing the dragon out of walls, the door and the stage-3 blocks
#include "stage/wall.h"

#include "assets/probe.h"
#include "stage/door.h"
#include "stage/locomotion.h"
#include "stage/setup.h"
#include "stage/workshop.h"

static const float kClearance = 3.0f;

void PrepareWallProbes()
{
    stage.mapWorld[0] =
        MatrixScaling(8, 8, 8) * MatrixRotationYawPitchRoll(0, 0, 0) * MatrixTranslation(0, 0, 0);
    dragon.probeOrigin = {dragon.pos.x, dragon.pos.y + 1, dragon.pos.z};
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
        g.best = push * (1 / dragon.walkDivisor);
    }
}

int ListSolids(Solid out[kMaxSolids], const Mat4 *doorWorld)
{
    int n = 0;
    out[n++] = {&meshMap0, &stage.mapWorld[0]};
    if (doorWorld)
        out[n++] = {&meshDoor, doorWorld};
    if (stage.number >= 2) {
        out[n++] = {&meshMap1, &stage.mapWorld[1]};
        out[n++] = {&meshMap2, &stage.mapWorld[2]};
    }
    if (stage.number >= 3) {
        out[n++] = {&meshFallBlock, &workshop.fallBlockWorld};
        for (int i = 0; i < 6; i++)
            out[n++] = {&meshMetalBox, &workshop.metalBoxWorld[i]};
        for (int k = 0; k < 3; k++)
            if (workshop.woodBoxGone[k] != 1)
                out[n++] = {&meshWoodBox, &workshop.woodBoxWorld[k]};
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
    ProbeSolids(g, dragon.probeOrigin, dragon.forward, solids, ListSolids(solids, &doorWorld));
    total += g.best;

    // The axis groups probe the solids without the door, from near the feet.
    int count = ListSolids(solids, nullptr);

    // +z: the door first, probed higher up so that it stops blocking once it has risen.
    Vec3 low = {dragon.pos.x, dragon.pos.y + 0.2f, dragon.pos.z};
    g = {1000, {0, 0, 0}};
    Probe(g, {dragon.pos.x, dragon.pos.y + 4, dragon.pos.z}, {0, 0, 1}, meshDoor, doorWorld);
    ProbeSolids(g, low, {0, 0, 1}, solids, count);
    total += g.best;

    static const Vec3 axes[3] = {{0, 0, -1}, {1, 0, 0}, {-1, 0, 0}};
    for (const Vec3 &dir : axes) {
        g = {1000, {0, 0, 0}};
        ProbeSolids(g, low, dir, solids, count);
        total += g.best;
    }

    dragon.pos += total;
}
