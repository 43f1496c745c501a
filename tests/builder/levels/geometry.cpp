// geometry.cpp -- the built stage meshes placed in the world, and rays against them
#include "geometry.h"

#include <algorithm>
#include <cmath>

// Turns a stage layout into world-space triangles that tests can shoot rays at. BuildWorldStage
// makes the slot meshes, shrinks them to file units, and has AddTris scale them back up and store
// a normal for each face; RebucketWorld then files the triangle indices by their place in the xz
// plane. RayHit scans the whole triangle list, but FloorsAt reads a single bucket. A box added
// with AddWorldBox is therefore seen by RayHit at once and by FloorsAt only after another
// RebucketWorld.
static void Cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Appends to the triangle list and leaves the buckets alone. Corners are kept as doubles, but the
// normal is worked out in float from the unscaled corners so that its rounding follows the
// probe's.
static void AddTris(WorldStage &w, const XMeshData &m, int slot, double scale)
{
    for (size_t f = 0; f < m.tris.size() / 3; f++) {
        WorldTri t;
        const XVert *v[3];
        for (int k = 0; k < 3; k++)
            v[k] = &m.verts[m.tris[3 * f + k]];
        for (int k = 0; k < 3; k++) {
            t.p[k][0] = v[k]->px * scale;
            t.p[k][1] = v[k]->py * scale;
            t.p[k][2] = v[k]->pz * scale;
        }
        // As the wall probe computes it: in mesh space, then through the world matrix.
        float e1[3] = {v[1]->px - v[0]->px, v[1]->py - v[0]->py, v[1]->pz - v[0]->pz};
        float e2[3] = {v[2]->px - v[0]->px, v[2]->py - v[0]->py, v[2]->pz - v[0]->pz};
        float n[3];
        Cross(e1, e2, n);
        float s = (float)scale;
        n[0] *= s, n[1] *= s, n[2] *= s;
        float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int k = 0; k < 3; k++)
            t.n[k] = n[k] / len;
        t.slot = slot;
        w.tris.push_back(t);
    }
}

// Starts from scratch on each call, so it can be repeated whenever triangles were added. The
// smallest x and z become the grid's origin.
void RebucketWorld(WorldStage &w)
{
    double maxX = -1e9, maxZ = -1e9;
    w.minX = w.minZ = 1e9;
    for (const WorldTri &t : w.tris)
        for (int k = 0; k < 3; k++) {
            w.minX = std::min(w.minX, t.p[k][0]), maxX = std::max(maxX, t.p[k][0]);
            w.minZ = std::min(w.minZ, t.p[k][2]), maxZ = std::max(maxZ, t.p[k][2]);
        }
    // The extra cell takes the far edge: a span of 80 gives 80 / 4 + 1 = 21 cells, and a point at
    // exactly 80 falls in cell 20.
    w.cellsX = (int)((maxX - w.minX) / 4) + 1;
    w.cellsZ = (int)((maxZ - w.minZ) / 4) + 1;
    w.buckets.assign((size_t)w.cellsX * w.cellsZ, {});
    for (size_t i = 0; i < w.tris.size(); i++) {
        const WorldTri &t = w.tris[i];
        double x0 = 1e9, x1 = -1e9, z0 = 1e9, z1 = -1e9;
        for (int k = 0; k < 3; k++) {
            x0 = std::min(x0, t.p[k][0]), x1 = std::max(x1, t.p[k][0]);
            z0 = std::min(z0, t.p[k][2]), z1 = std::max(z1, t.p[k][2]);
        }
        // The range is one cell wider on each side, clamped to the grid, so a point on a cell
        // border still finds its triangle. Offsets 9 to 13 cover cells 2 to 3 and are filed under
        // 1 to 4.
        int i0 = std::max(0, (int)((x0 - w.minX) / 4) - 1);
        int i1 = std::min(w.cellsX - 1, (int)((x1 - w.minX) / 4) + 1);
        int k0 = std::max(0, (int)((z0 - w.minZ) / 4) - 1);
        int k1 = std::min(w.cellsZ - 1, (int)((z1 - w.minZ) / 4) + 1);
        for (int a = i0; a <= i1; a++)
            for (int b = k0; b <= k1; b++)
                w.buckets[(size_t)a * w.cellsZ + b].push_back((int)i);
    }
}

// Any number other than 1 or 2 builds stage 3. The triangle list is not cleared first, so w should
// be a fresh object.
void BuildWorldStage(int stage, WorldStage &w)
{
    Layout l;
    if (stage == 1)
        Stage1Layout(l);
    else if (stage == 2)
        Stage2Layout(l);
    else
        Stage3Layout(l);
    BuildLayoutMeshes(l, w.slots);
    for (int s = 0; s < 3; s++) {
        // Eight is a power of two, so dividing here and multiplying back in AddTris keeps the
        // coordinates exact enough for the tests to compare with ==.
        ScaleMesh(w.slots[s], 1.0f / 8);
        // Stage 1 puts only slot 0 into the world, though all three of its slots are scaled.
        if (stage > 1 || s == 0)
            AddTris(w, w.slots[s], s, 8);
    }
    RebucketWorld(w);
}

void AddWorldBox(WorldStage &w, double x0, double x1, double y0, double y1, double z0, double z1)
{
    XMeshData m;
    const float p[8][3] = {{(float)x0, (float)y0, (float)z0}, {(float)x1, (float)y0, (float)z0},
                           {(float)x1, (float)y1, (float)z0}, {(float)x0, (float)y1, (float)z0},
                           {(float)x0, (float)y0, (float)z1}, {(float)x1, (float)y0, (float)z1},
                           {(float)x1, (float)y1, (float)z1}, {(float)x0, (float)y1, (float)z1}};
    // The corner order makes each cross product point into the box when x0 < x1, y0 < y1 and z0 <
    // z1. FloorsAt relies on that to recognise the top face.
    const int faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7},
                             {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
    for (const auto &f : faces)
        for (int k = 1; k < 3; k++) {
            // Splits each quad into a fan: corners 0, 1, 2, 3 give triangles 0, 1, 2 and 0, 2, 3.
            int idx[3] = {f[0], f[k], f[k + 1]};
            for (int j = 0; j < 3; j++) {
                m.verts.push_back({p[idx[j]][0], p[idx[j]][1], p[idx[j]][2], 0, 0, 0, 0, 0});
                m.tris.push_back((uint32_t)m.verts.size() - 1);
            }
            m.faceMat.push_back(0);
        }
    // Slot 3 tells the box from the map slots 0 to 2; the scale is 1 because its corners are
    // already in world units.
    AddTris(w, m, 3, 1);
}

// Möller-Trumbore intersection: u and v place the hit inside the triangle, and s is its distance
// in multiples of d's length. The sign of det is not tested, so both sides count. Edges are
// included, which means a ray through a shared edge hits both neighbours.
static bool HitTri(const WorldTri &t, const double o[3], const double d[3], double *dist)
{
    double e1[3], e2[3], pv[3], tv[3], qv[3];
    for (int k = 0; k < 3; k++)
        e1[k] = t.p[1][k] - t.p[0][k], e2[k] = t.p[2][k] - t.p[0][k];
    pv[0] = d[1] * e2[2] - d[2] * e2[1];
    pv[1] = d[2] * e2[0] - d[0] * e2[2];
    pv[2] = d[0] * e2[1] - d[1] * e2[0];
    double det = e1[0] * pv[0] + e1[1] * pv[1] + e1[2] * pv[2];
    // A determinant near zero means the ray runs parallel to the triangle's plane.
    if (std::fabs(det) < 1e-12)
        return false;
    double inv = 1 / det;
    for (int k = 0; k < 3; k++)
        tv[k] = o[k] - t.p[0][k];
    double u = (tv[0] * pv[0] + tv[1] * pv[1] + tv[2] * pv[2]) * inv;
    if (u < 0 || u > 1)
        return false;
    qv[0] = tv[1] * e1[2] - tv[2] * e1[1];
    qv[1] = tv[2] * e1[0] - tv[0] * e1[2];
    qv[2] = tv[0] * e1[1] - tv[1] * e1[0];
    double v = (d[0] * qv[0] + d[1] * qv[1] + d[2] * qv[2]) * inv;
    if (v < 0 || u + v > 1)
        return false;
    double s = (e2[0] * qv[0] + e2[1] * qv[1] + e2[2] * qv[2]) * inv;
    if (s < 0)
        return false;
    *dist = s;
    return true;
}

// On a miss *dist becomes 1e30 and *tri is left as it was, so check the result before using tri.
// Of two equally near triangles the earlier one wins.
bool RayHit(const WorldStage &w, const double o[3], const double d[3], double *dist, int *tri)
{
    bool hit = false;
    double best = 1e30;
    for (size_t i = 0; i < w.tris.size(); i++) {
        double s;
        if (HitTri(w.tris[i], o, d, &s) && s < best) {
            best = s;
            *tri = (int)i;
            hit = true;
        }
    }
    *dist = best;
    return hit;
}

std::vector<double> FloorsAt(const WorldStage &w, double x, double z)
{
    std::vector<double> out;
    // The cast truncates toward zero, so a point less than 4 units below the minimum lands in cell
    // 0; HitTri then rejects it.
    int a = (int)((x - w.minX) / 4), b = (int)((z - w.minZ) / 4);
    if (a < 0 || b < 0 || a >= w.cellsX || b >= w.cellsZ)
        return out;
    const double o[3] = {x, 1000, z}, d[3] = {0, -1, 0};
    for (int i : w.buckets[(size_t)a * w.cellsZ + b]) {
        const WorldTri &t = w.tris[i];
        double s;
        // Faces whose drawn side looks up: their probe normal points down.
        if (t.n[1] < -0.2f && HitTri(t, o, d, &s))
            out.push_back(1000 - s);
    }
    std::sort(out.begin(), out.end());
    // unique drops only neighbouring duplicates, hence the sort first. Duplicates arise where the
    // ray meets an edge shared by two triangles.
    out.erase(std::unique(out.begin(), out.end(),
                          [](double p, double q) { return std::fabs(p - q) < 1e-6; }),
              out.end());
    return out;
}
