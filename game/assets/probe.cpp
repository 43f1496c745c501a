// probe.cpp -- a ray against a placed mesh: hit distance and wall push-out
#include "assets/probe.h"

#include <cstring>

// The inverse of the last few world matrices. A frame probes each mesh many times
// with the same matrix, and the inverse costs as much as the search; the cached one
// is bit for bit the one MatrixInverse would give again.
namespace {
struct InverseCache {
    Mat4 world, inverse;
    bool invertible, used;
};
InverseCache inverseCache[8];
int inverseNext;

bool CachedInverse(Mat4 *out, const Mat4 &world)
{
    for (const InverseCache &c : inverseCache) {
        if (c.used && std::memcmp(&c.world, &world, sizeof(Mat4)) == 0) {
            *out = c.inverse;
            return c.invertible;
        }
    }
    InverseCache &c = inverseCache[inverseNext];
    inverseNext = (inverseNext + 1) % 8;
    c.world = world;
    c.inverse = MatrixIdentity();
    c.invertible = MatrixInverse(&c.inverse, world);
    c.used = true;
    *out = c.inverse;
    return c.invertible;
}
} // namespace

Vec3 ProbeMesh(Vec3 origin, Vec3 direction, float radius, const MeshAsset &asset, const Mat4 &world,
               float *hitDist)
{
    *hitDist = -1.0f;
    Vec3 none = {0.0f, 0.0f, 0.0f};
    Mat4 inverse;
    if (!asset.mesh || !CachedInverse(&inverse, world))
        return none;
    // The direction is not normalised in mesh space, so the distance stays a world one.
    Vec3 localOrigin = Vec3TransformCoord(origin, inverse);
    Vec3 localDirection = Vec3TransformNormal(direction, inverse);
    uint32_t face;
    float d;
    Vec3 e1, e2; // the face's p1 - p0 and p2 - p0
    if (!IntersectMesh(asset.mesh, localOrigin, localDirection, &face, &d, &e1, &e2))
        return none;

    Vec3 n = Vec3Cross(e1, e2);
    n = Vec3Normalize(Vec3TransformNormal(n, world));
    if (n.y != 0.0f)
        return none; // floors, ceilings and slopes are the ground's business

    float c = -(direction.x * n.x + direction.y * n.y + direction.z * n.z);
    *hitDist = d;
    if (c == 0.0f)
        return none; // a ray in the wall's plane: nothing to push against
    float reach = radius / c;
    if (reach < 0.0f)
        reach = -reach;
    if (!(reach > d))
        return none;
    return {n.x * (reach - d) * c, (reach - d) * n.y * c, n.z * (reach - d) * c};
}
