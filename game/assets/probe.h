// probe.h -- a ray against a placed mesh: hit distance and wall push-out
#pragma once

#include "assets/mesh_asset.h"
#include "core/math.h"

Vec3 ProbeMesh(Vec3 origin, Vec3 direction, float radius, const MeshAsset &asset, const Mat4 &world,
               float *hitDist);
