// intersect.cpp -- ray against mesh: the loop over all faces, and the search on its structures
#include "core/intersect_accel.h"

// Finds the nearest face of a mesh that a ray hits, and builds the structure that speeds up the
// search. BuildMeshAccel gives the mesh a grid or, where the grid declines, a tree; IntersectMesh
// searches whichever is there. IntersectMeshAllFaces steps in when there is no structure or the
// grid turns the ray down. The structure holds copies of the corner positions and edges, so it
// must be built again after the mesh's geometry changes.
void FreeMeshAccel(MeshAccel *a)
{
    delete a;
}

void BuildMeshAccel(Mesh *m)
{
    FreeMeshAccel(m->accel);
    MeshAccel *a = new MeshAccel;
    m->accel = a;
    uint32_t faces = m->FaceCount();
    // Starting at 1 keeps the padding from shrinking to nothing on a tiny mesh. BuildGrid reads
    // scale, so it is set first.
    a->scale = 1.0f;
    for (const MeshVertex &v : m->vertices)
        a->scale = std::max({a->scale, std::fabs(v.pos.x), std::fabs(v.pos.y), std::fabs(v.pos.z)});
    // With no grid and no nodes, IntersectMesh reports a miss at once.
    if (faces == 0)
        return;
    BuildGrid(a, m);
    if (a->grid.n[0] > 0)
        return;
    BuildTree(a, m);
}

bool IntersectMeshAllFaces(const Mesh *m, Vec3 origin, Vec3 dir, uint32_t *face, float *dist,
                           Vec3 *edge1, Vec3 *edge2)
{
    float best = INFINITY;
    uint32_t bestFace = 0xffffffffu;
    Vec3 bestE1 = {0, 0, 0}, bestE2 = {0, 0, 0};
    uint32_t faces = m ? m->FaceCount() : 0;
    for (uint32_t f = 0; f < faces; f++) {
        Vec3 p0, e1, e2;
        FaceEdges(m, f, &p0, &e1, &e2);
        float t;
        if (HitTriangle(origin, dir, p0, e1, e2, &t) && Take(t, f, &best, &bestFace)) {
            bestE1 = e1;
            bestE2 = e2;
        }
    }
    // On a miss the caller's outputs are left untouched.
    if (bestFace == 0xffffffffu)
        return false;
    *face = bestFace;
    *dist = best;
    if (edge1)
        *edge1 = bestE1;
    if (edge2)
        *edge2 = bestE2;
    return true;
}

// The hit's face, distance and edges into the caller's places.
static bool Report(uint32_t bestFace, float best, const BestLane &where, uint32_t *face,
                   float *dist, Vec3 *edge1, Vec3 *edge2)
{
    if (bestFace == 0xffffffffu)
        return false;
    *face = bestFace;
    *dist = best;
    if (const AccelTri4 *g = where.group) { // every better hit sets it
        int l = where.lane;
        if (edge1)
            *edge1 = {g->e1[0][l], g->e1[1][l], g->e1[2][l]};
        if (edge2)
            *edge2 = {g->e2[0][l], g->e2[1][l], g->e2[2][l]};
    }
    return true;
}

bool IntersectMesh(const Mesh *m, Vec3 origin, Vec3 dir, uint32_t *face, float *dist, Vec3 *edge1,
                   Vec3 *edge2)
{
    if (!m)
        return false;
    const MeshAccel *a = m->accel;
    if (!a)
        return IntersectMeshAllFaces(m, origin, dir, face, dist, edge1, edge2);
    if (a->nodes.empty() && a->grid.n[0] == 0)
        return false;
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {dir.x, dir.y, dir.z};
    // Rounding error grows with the coordinates, so a far origin widens the margin as well. With
    // reach = 100, pad is 4 * 0.0001 * 100 = 0.04, and a direction of length 2 makes tPad 0.02.
    float reach = std::max({a->scale, std::fabs(o[0]), std::fabs(o[1]), std::fabs(o[2])});
    float pad = 4 * kHitSlack * reach;
    // Pruning margin in ray units: the padding plus a relative slack for rounding.
    float tPad = pad / std::max(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 1e-30f);
    float best = INFINITY;
    uint32_t bestFace = 0xffffffffu;
    BestLane where;
    if (a->grid.n[0] > 0) {
        // False comes back before any triangle is tested, so the full loop starts afresh. A ray
        // that misses the grid returns true with bestFace unset, which Report turns into a miss.
        if (!IntersectGrid(a->grid, origin, dir, tPad, &best, &bestFace, &where))
            return IntersectMeshAllFaces(m, origin, dir, face, dist, edge1, edge2);
        return Report(bestFace, best, where, face, dist, edge1, edge2);
    }
    IntersectTree(*a, origin, dir, pad, tPad, &best, &bestFace, &where);
    return Report(bestFace, best, where, face, dist, edge1, edge2);
}
