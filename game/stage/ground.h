// ground.h -- ground contact, landing, tilt and the shadow
#pragma once

#include <cstdint>

#include "assets/mesh_asset.h"
#include "core/math.h"

void UpdateGroundContact();

// A world-space ray against a placed mesh, carried into the mesh's own space;
// the distance is in multiples of |dir|. False for an empty asset or a singular world.
bool RayHitMesh(const MeshAsset &asset, const Mat4 &world, Vec3 origin, Vec3 dir, uint32_t *face,
                float *dist);
