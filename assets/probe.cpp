// probe.cpp -- a ray against a placed mesh: hit distance and wall push-out
#include "assets/probe.h"

Vec3 ProbeMesh(Vec3 origin, Vec3 direction, float radius, const MeshAsset &asset,
               const Mat4 &world, float *hitDist)
{
    *hitDist = -1.0f;
    Vec3 none = {0.0f, 0.0f, 0.0f};
    Mat4 inverse;
    if (!asset.mesh || !MatrixInverse(&inverse, world))
        return none;
    // The direction is not normalised in mesh space, so the distance stays a world one.
    Vec3 localOrigin = Vec3TransformCoord(origin, inverse);
    Vec3 localDirection = Vec3TransformNormal(direction, inverse);
    uint32_t face;
    float d;
    if (!IntersectMesh(asset.mesh, localOrigin, localDirection, &face, &d))
        return none;

    const Mesh *m = asset.mesh;
    Vec3 p0 = m->vertices[m->indices[3 * face]].pos;
    Vec3 p1 = m->vertices[m->indices[3 * face + 1]].pos;
    Vec3 p2 = m->vertices[m->indices[3 * face + 2]].pos;
    Vec3 n = Vec3Cross(p1 - p0, p2 - p0);
    n = Vec3Normalize(Vec3TransformNormal(n, world));
    if (n.y != 0.0f)
        return none;  // floors, ceilings and slopes are the ground's business

    float c = -(direction.x * n.x + direction.y * n.y + direction.z * n.z);
    *hitDist = d;
    if (c == 0.0f)
        return none;  // a ray in the wall's plane: nothing to push against
    float reach = radius / c;
    if (reach < 0.0f)
        reach = -reach;
    if (!(reach > d))
        return none;
    return {n.x * (reach - d) * c, (reach - d) * n.y * c, n.z * (reach - d) * c};
}
