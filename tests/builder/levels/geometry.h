// geometry.h -- the built stage meshes placed in the world, and rays against them
#pragma once

#include <vector>

#include "builder/layout.h"

struct WorldTri {
    double p[3][3]; // world corners
    float n[3];     // the probe's normal: mesh-space cross product, scaled by 8, normalised
    int slot;
};

struct WorldStage {
    XMeshData slots[3]; // mesh units (world / 8), as written to the files
    std::vector<WorldTri> tris;
    // Buckets of triangle indices over a 4 x 4 grid of the xz plane, for vertical rays.
    double minX, minZ;
    int cellsX, cellsZ;
    std::vector<std::vector<int>> buckets;
};

void BuildWorldStage(int stage, WorldStage &w);
// Adds an axis-aligned box (a stage-3 object) to the world's triangles.
void AddWorldBox(WorldStage &w, double x0, double x1, double y0, double y1, double z0, double z1);
void RebucketWorld(WorldStage &w);

// Nearest hit of a ray (both-sided) among all triangles; false on a miss.
bool RayHit(const WorldStage &w, const double o[3], const double d[3], double *dist, int *tri);
// Every up-facing surface height over (x, z), lowest first.
std::vector<double> FloorsAt(const WorldStage &w, double x, double z);
