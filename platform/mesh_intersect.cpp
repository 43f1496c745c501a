// mesh_intersect.cpp -- ray against mesh: both-sided triangle test and a bounding volume tree
//
// The tree only decides which triangles get tested; every test runs the same float
// operations on the same values as the loop over all faces, and ties go to the lower
// face, so both give bit-identical answers. Boxes are padded and pruning has a margin
// so that rounding in the box test never hides a triangle the loop would report.
#include <algorithm>
#include <cmath>

#include "platform/mesh.h"

// Finds the nearest face a ray hits, either through a tree of boxes or by testing each face in
// turn. BuildMeshAccel computes a box and centre per face, lets Builder arrange the faces into a
// tree, then stores the triangles in leaf order. IntersectMesh walks the tree with an explicit
// stack, and both searches share HitTriangle and Take. The tree holds copies of the positions, so
// it must be rebuilt after vertices or indices change.
struct AccelTri {
    Vec3 p0, e1, e2;  // e1 = p1 - p0, e2 = p2 - p0, as the loop computes them
    uint32_t face;
};

struct AccelNode {
    float lo[3], hi[3];
    uint32_t first;  // inner: left child (right is first + 1); leaf: first triangle
    uint32_t count;  // 0 for an inner node
};

struct MeshAccel {
    std::vector<AccelNode> nodes;
    std::vector<AccelTri> tris;
    float scale;  // largest absolute coordinate, for the padding
};

namespace {

// Limits the recursion in Build and also sizes the fixed stack in IntersectMesh. At this depth a
// node stays a leaf however many triangles it holds.
constexpr int kMaxTreeDepth = 48;
constexpr int kLeafSize = 4;
constexpr int kBins = 16;

// Möller–Trumbore, both-sided. Comparisons are written so that NaN rejects.
inline bool HitTriangle(Vec3 o, Vec3 d, Vec3 p0, Vec3 e1, Vec3 e2, float *t)
{
    Vec3 pv = Vec3Cross(d, e2);
    float det = Vec3Dot(e1, pv);
    // Zero means that the ray runs parallel to the triangle's plane or that the triangle has no
    // area. The sign is not tested, which is what lets both sides be hit.
    if (det == 0.0f)
        return false;
    float inv = 1.0f / det;
    Vec3 tv = o - p0;
    float u = Vec3Dot(tv, pv) * inv;
    if (!(u >= 0.0f && u <= 1.0f))
        return false;
    Vec3 qv = Vec3Cross(tv, e1);
    float v = Vec3Dot(d, qv) * inv;
    if (!(v >= 0.0f && u + v <= 1.0f))
        return false;
    float dist = Vec3Dot(e2, qv) * inv;
    // Rejects hits behind the origin, and infinity through the upper bound; a hit at exactly 0
    // counts.
    if (!(dist >= 0.0f && dist <= 3.4e38f))
        return false;
    *t = dist;
    return true;
}

// The tie rule makes the result independent of the order of the tests, which differs between the
// tree and the loop. Callers start with infinity, so the first hit is taken.
inline void Take(float t, uint32_t f, float *best, uint32_t *bestFace)
{
    if (t < *best || (t == *best && f < *bestFace)) {
        *best = t;
        *bestFace = f;
    }
}

// A face's bounding box and the middle of that box, which is not the triangle's centroid.
struct BuildTri {
    float lo[3], hi[3], c[3];
};

// Working data for one build. bt stays in face order; only order is rearranged, and each node
// covers one unbroken run of it.
struct Builder {
    MeshAccel *a;
    std::vector<BuildTri> bt;
    std::vector<uint32_t> order;

    void Bounds(uint32_t first, uint32_t count, float lo[3], float hi[3])
    {
        // Starts from an inside-out box, so the first triangle sets both ends.
        for (int k = 0; k < 3; k++) {
            lo[k] = INFINITY;
            hi[k] = -INFINITY;
        }
        for (uint32_t i = first; i < first + count; i++) {
            const BuildTri &t = bt[order[i]];
            for (int k = 0; k < 3; k++) {
                lo[k] = std::min(lo[k], t.lo[k]);
                hi[k] = std::max(hi[k], t.hi[k]);
            }
        }
    }

    // Half the surface area; the missing factor of 2 does not change which split is cheapest. An
    // inside-out box, from empty bins, counts as 0.
    static float Area(const float lo[3], const float hi[3])
    {
        float dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
        if (dx < 0)
            return 0.0f;
        return dx * dy + dy * dz + dz * dx;
    }

    // Makes the node a leaf over count entries of order from first. If that is too many and the
    // depth allows, it picks a split, partitions the run in place and turns the node into an inner
    // one with two children.
    void Build(uint32_t node, uint32_t first, uint32_t count, int depth)
    {
        AccelNode &n = a->nodes[node];
        Bounds(first, count, n.lo, n.hi);
        n.first = first;
        n.count = count;
        if (count <= (uint32_t)kLeafSize || depth >= kMaxTreeDepth)
            return;
        // Binned surface-area split over triangle centres.
        float clo[3] = {INFINITY, INFINITY, INFINITY}, chi[3] = {-INFINITY, -INFINITY, -INFINITY};
        for (uint32_t i = first; i < first + count; i++)
            for (int k = 0; k < 3; k++) {
                clo[k] = std::min(clo[k], bt[order[i]].c[k]);
                chi[k] = std::max(chi[k], bt[order[i]].c[k]);
            }
        float bestCost = INFINITY;
        int bestAxis = -1, bestBin = 0;
        for (int axis = 0; axis < 3; axis++) {
            float ext = chi[axis] - clo[axis];
            // Centres without spread on this axis cannot be separated along it, and ext is a
            // divisor below.
            if (!(ext > 0.0f))
                continue;
            float blo[kBins][3], bhi[kBins][3];
            uint32_t bcount[kBins] = {};
            for (int b = 0; b < kBins; b++)
                for (int k = 0; k < 3; k++) {
                    blo[b][k] = INFINITY;
                    bhi[b][k] = -INFINITY;
                }
            for (uint32_t i = first; i < first + count; i++) {
                const BuildTri &t = bt[order[i]];
                // With clo 0 and ext 8, a centre at 3 goes to bin 3 / 8 * 16 = 6. The largest
                // centre would give 16, which min brings back to the last bin, 15.
                int b = std::min(kBins - 1, (int)((t.c[axis] - clo[axis]) / ext * kBins));
                bcount[b]++;
                for (int k = 0; k < 3; k++) {
                    blo[b][k] = std::min(blo[b][k], t.lo[k]);
                    bhi[b][k] = std::max(bhi[b][k], t.hi[k]);
                }
            }
            // Sweep from the right, then from the left.
            float rArea[kBins];
            uint32_t rCount[kBins];
            float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
            uint32_t c = 0;
            // Entry b describes bins b to 15 taken together. Bin 0 is left out because a split
            // needs something on its left.
            for (int b = kBins - 1; b > 0; b--) {
                for (int k = 0; k < 3; k++) {
                    lo[k] = std::min(lo[k], blo[b][k]);
                    hi[k] = std::max(hi[k], bhi[b][k]);
                }
                c += bcount[b];
                rArea[b] = Area(lo, hi);
                rCount[b] = c;
            }
            for (int k = 0; k < 3; k++) {
                lo[k] = INFINITY;
                hi[k] = -INFINITY;
            }
            c = 0;
            for (int b = 0; b < kBins - 1; b++) {
                for (int k = 0; k < 3; k++) {
                    lo[k] = std::min(lo[k], blo[b][k]);
                    hi[k] = std::max(hi[k], bhi[b][k]);
                }
                c += bcount[b];
                // A split with an empty side separates nothing.
                if (c == 0 || rCount[b + 1] == 0)
                    continue;
                // A larger box is hit by more rays, so area times triangle count estimates the
                // tests a side will cost. Sides of area 2 and 5 with 3 and 4 triangles cost 6 + 20
                // = 26.
                float cost = Area(lo, hi) * c + rArea[b + 1] * rCount[b + 1];
                if (cost < bestCost) {
                    bestCost = cost;
                    bestAxis = axis;
                    bestBin = b;
                }
            }
        }
        uint32_t mid;
        if (bestAxis < 0) {
            // All centres coincide: split the list in halves.
            mid = first + count / 2;
        } else {
            float ext = chi[bestAxis] - clo[bestAxis];
            auto leftSide = [&](uint32_t ti) {
                // The same expression as in the counting loop, so each triangle lands on the side
                // for which the cost was worked out.
                int b = std::min(kBins - 1,
                                 (int)((bt[ti].c[bestAxis] - clo[bestAxis]) / ext * kBins));
                return b <= bestBin;
            };
            mid = (uint32_t)(std::partition(order.begin() + first, order.begin() + first + count,
                                            leftSide) -
                             order.begin());
            // An empty side would hand the whole run to one child again; halving gives both
            // children something.
            if (mid == first || mid == first + count)
                mid = first + count / 2;
        }
        // The children are appended as a pair, since the right one is found as first + 1.
        uint32_t left = (uint32_t)a->nodes.size();
        a->nodes.emplace_back();
        a->nodes.emplace_back();
        a->nodes[node].first = left;  // `n` may have moved
        a->nodes[node].count = 0;
        Build(left, first, mid - first, depth + 1);
        Build(left + 1, mid, first + count - mid, depth + 1);
    }
};

// Entry and exit of the ray in a padded box; false when it misses.
inline bool HitBox(const AccelNode &n, const float o[3], const float inv[3], float pad,
                   float *tEnter)
{
    // Narrows the stretch of the ray that lies between both planes on all three axes. The box is
    // hit if something remains and does not end behind the origin; the entry is negative when the
    // ray starts inside.
    float tmin = -INFINITY, tmax = INFINITY;
    for (int k = 0; k < 3; k++) {
        float t0 = (n.lo[k] - pad - o[k]) * inv[k];
        float t1 = (n.hi[k] + pad - o[k]) * inv[k];
        // Going in the negative direction, the ray meets the high plane first.
        if (t0 > t1)
            std::swap(t0, t1);
        tmin = t0 > tmin ? t0 : tmin;
        tmax = t1 < tmax ? t1 : tmax;
    }
    *tEnter = tmin;
    return tmin <= tmax && tmax >= 0.0f;
}

}  // namespace

void FreeMeshAccel(MeshAccel *a) { delete a; }

void BuildMeshAccel(Mesh *m)
{
    // Drops an earlier tree, so a mesh can be built again after a change.
    FreeMeshAccel(m->accel);
    MeshAccel *a = new MeshAccel;
    m->accel = a;
    uint32_t faces = m->FaceCount();
    // Starting at 1 keeps the padding from vanishing on a very small mesh.
    a->scale = 1.0f;
    for (const MeshVertex &v : m->vertices)
        a->scale = std::max({a->scale, std::fabs(v.pos.x), std::fabs(v.pos.y), std::fabs(v.pos.z)});
    // An empty mesh keeps a structure without nodes, which IntersectMesh takes as a miss.
    if (faces == 0)
        return;
    Builder b;
    b.a = a;
    b.bt.resize(faces);
    b.order.resize(faces);
    for (uint32_t f = 0; f < faces; f++) {
        Vec3 p[3];
        for (int k = 0; k < 3; k++)
            p[k] = m->vertices[m->indices[3 * f + k]].pos;
        BuildTri &t = b.bt[f];
        for (int k = 0; k < 3; k++) {
            float c0 = (&p[0].x)[k], c1 = (&p[1].x)[k], c2 = (&p[2].x)[k];
            t.lo[k] = std::min({c0, c1, c2});
            t.hi[k] = std::max({c0, c1, c2});
            t.c[k] = 0.5f * (t.lo[k] + t.hi[k]);
        }
        b.order[f] = f;
    }
    // No split leaves a side empty, so there are at most as many leaves as faces and 2 * faces - 1
    // nodes in all.
    a->nodes.reserve(2 * faces);
    a->nodes.emplace_back();
    b.Build(0, 0, faces, 0);
    a->tris.resize(faces);
    for (uint32_t i = 0; i < faces; i++) {
        // order now lists the faces leaf by leaf. Storing the triangles in that order lets a
        // leaf's first and count index tris directly, while face keeps the original number.
        uint32_t f = b.order[i];
        Vec3 p0 = m->vertices[m->indices[3 * f]].pos;
        a->tris[i] = {p0, m->vertices[m->indices[3 * f + 1]].pos - p0,
                      m->vertices[m->indices[3 * f + 2]].pos - p0, f};
    }
}

bool IntersectMeshAllFaces(const Mesh *m, Vec3 origin, Vec3 dir, uint32_t *face, float *dist)
{
    float best = INFINITY;
    uint32_t bestFace = 0xffffffffu;
    uint32_t faces = m ? m->FaceCount() : 0;
    for (uint32_t f = 0; f < faces; f++) {
        Vec3 p0 = m->vertices[m->indices[3 * f]].pos;
        Vec3 e1 = m->vertices[m->indices[3 * f + 1]].pos - p0;
        Vec3 e2 = m->vertices[m->indices[3 * f + 2]].pos - p0;
        float t;
        if (HitTriangle(origin, dir, p0, e1, e2, &t))
            Take(t, f, &best, &bestFace);
    }
    if (bestFace == 0xffffffffu)
        return false;
    *face = bestFace;
    *dist = best;
    return true;
}

bool IntersectMesh(const Mesh *m, Vec3 origin, Vec3 dir, uint32_t *face, float *dist)
{
    if (!m)
        return false;
    const MeshAccel *a = m->accel;
    if (!a)
        return IntersectMeshAllFaces(m, origin, dir, face, dist);
    if (a->nodes.empty())
        return false;
    float o[3] = {origin.x, origin.y, origin.z}, inv[3];
    const float d[3] = {dir.x, dir.y, dir.z};
    // Rounding errors grow with the size of the coordinates, the origin's included, so the padding
    // does too: a reach of 500 gives 0.05.
    float reach = std::max({a->scale, std::fabs(o[0]), std::fabs(o[1]), std::fabs(o[2])});
    float pad = 1e-4f * reach;
    for (int k = 0; k < 3; k++) {
        // A zero component becomes tiny: the slab is then all or nothing, and no 0 * inf.
        float dk = std::fabs(d[k]) < 1e-30f ? std::copysign(1e-30f, d[k]) : d[k];
        inv[k] = 1.0f / dk;
    }
    // Pruning margin in ray units: the padding plus a relative slack for rounding.
    float tPad = pad / std::max(Vec3Length(dir), 1e-30f);
    float best = INFINITY;
    uint32_t bestFace = 0xffffffffu;
    // Visiting an inner node removes one entry and adds at most two, so the stack grows by at most
    // one per level: 49 entries for a tree 48 deep, well within the 100 here.
    uint32_t stack[kMaxTreeDepth * 2 + 4];
    float stackT[kMaxTreeDepth * 2 + 4];
    int top = 0;
    float t0;
    if (!HitBox(a->nodes[0], o, inv, pad, &t0))
        return false;
    stack[top] = 0;
    stackT[top++] = t0;
    while (top > 0) {
        // The best hit may have come closer since this entry was pushed, so its stored entry
        // distance is compared only now.
        --top;
        // A box that starts clearly beyond the best hit cannot hold a nearer or equal one.
        if (stackT[top] > best + best * 1e-3f + tPad)
            continue;
        const AccelNode &n = a->nodes[stack[top]];
        if (n.count > 0) {
            for (uint32_t i = n.first; i < n.first + n.count; i++) {
                const AccelTri &tr = a->tris[i];
                float t;
                if (HitTriangle(origin, dir, tr.p0, tr.e1, tr.e2, &t))
                    Take(t, tr.face, &best, &bestFace);
            }
            continue;
        }
        float tl, tr;
        bool hl = HitBox(a->nodes[n.first], o, inv, pad, &tl);
        bool hr = HitBox(a->nodes[n.first + 1], o, inv, pad, &tr);
        // The nearer child goes on the stack last so it is visited first.
        if (hl && hr && tl > tr) {
            stack[top] = n.first;
            stackT[top++] = tl;
            // The left child is already on the stack; clearing this keeps it from being pushed
            // twice.
            hl = false;
        }
        if (hr) {
            stack[top] = n.first + 1;
            stackT[top++] = tr;
        }
        if (hl) {
            stack[top] = n.first;
            stackT[top++] = tl;
        }
    }
    // Still the starting value, so nothing was hit, and face and dist are left as the caller had
    // them.
    if (bestFace == 0xffffffffu)
        return false;
    *face = bestFace;
    *dist = best;
    return true;
}
