// intersect_accel.h -- what the ray search's parts share: the structures, the triangle test
//
// Private to core/: intersect.cpp answers the queries, intersect_grid.cpp and
// intersect_tree.cpp build and walk the two structures. The tree and the grid only decide
// which triangles get tested; every test runs the same float operations on the same values
// as the loop over all faces, and ties go to the lower face, so all give bit-identical
// answers. Boxes are padded and pruning has a margin so that rounding in the box test never
// hides a triangle the loop would report.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/mesh.h"

// Four triangles side by side, tested at once: p0, e1 = p1 - p0 and e2 = p2 - p0 as the
// loop computes them. Unused lanes have zero edges, which never hit.
struct AccelTri4 {
    float p0[3][4], e1[3][4], e2[3][4]; // [axis][lane]
    uint32_t face[4];
};

struct AccelNode {
    float lo[3], hi[3];
    uint32_t first; // inner: left child (right is first + 1); leaf: first triangle
    uint32_t count; // 0 for an inner node
};

// The searched tree has four children per node, their boxes side by side so that one
// ray is tested against all four at once.
struct AccelNode4 {
    float lo[3][4], hi[3][4]; // [axis][child]
    int32_t child[4];         // >= 0: inner node; < 0: leaf ~child
    uint32_t used;            // bit i: child i in use
};

struct AccelLeaf {
    uint32_t first, count; // groups of four triangles
};

// A uniform grid over the mesh for rays that start inside it (the game's probes): the
// ray walks the cells in order and stops once the best hit lies before the next cell,
// with no tree to descend. Each cell holds every triangle whose padded box it touches,
// in its own groups of four, so a cell's triangles are read in one run.
struct AccelGrid {
    float lo[3], hi[3];    // padded bounds
    float cell[3], inv[3]; // cell size and its inverse
    int n[3] = {0, 0, 0};  // cells per axis; 0: no grid
    // Groups of cell c in slot j: groups[start[3c + j]] .. groups[start[3c + j + 1] - 1]
    std::vector<uint32_t> start;
    std::vector<AccelTri4> groups;
};

struct MeshAccel {
    std::vector<AccelNode4> nodes;
    std::vector<AccelLeaf> leaves;
    std::vector<AccelTri4> tris;
    float scale; // largest absolute coordinate, for the padding
    AccelGrid grid;
};

constexpr int kMaxTreeDepth = 48;

// Forced inline: the triangle test is the inner loop of every probe, and passing Vec3s
// through the stack costs more than the arithmetic.
#define QM_INLINE inline __attribute__((always_inline))

QM_INLINE Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
QM_INLINE float Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Relative size of the slack a hit point may have outside its triangle's box. The
// grid and the tree pad their boxes by several times this, so they always reach a
// triangle that passes.
constexpr float kHitSlack = 1e-4f;

// Whether the point the ray reaches at t lies at its triangle's box. A ray nearly in
// the triangle's plane leaves the solve ill-conditioned, and rounding can then report
// a "hit" far from the triangle; that is no hit.
QM_INLINE bool NearTriangle(Vec3 o, Vec3 d, float t, Vec3 p0, Vec3 e1, Vec3 e2)
{
    Vec3 p = {o.x + d.x * t, o.y + d.y * t, o.z + d.z * t};
    Vec3 p1 = p0 + e1, p2 = p0 + e2;
    float big = std::max({1.0f, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z), std::fabs(p0.x),
                          std::fabs(p0.y), std::fabs(p0.z)});
    float tol = kHitSlack * big;
    return p.x >= std::min({p0.x, p1.x, p2.x}) - tol && p.x <= std::max({p0.x, p1.x, p2.x}) + tol &&
           p.y >= std::min({p0.y, p1.y, p2.y}) - tol && p.y <= std::max({p0.y, p1.y, p2.y}) + tol &&
           p.z >= std::min({p0.z, p1.z, p2.z}) - tol && p.z <= std::max({p0.z, p1.z, p2.z}) + tol;
}

// Möller–Trumbore, both-sided: u, v >= 0, u + v <= 1, t >= 0. The bounds are tested
// on the numerators against the determinant, so only a hit pays for the division.
// Comparisons are written so that NaN rejects.
QM_INLINE bool HitTriangle(Vec3 o, Vec3 d, Vec3 p0, Vec3 e1, Vec3 e2, float *t)
{
    Vec3 pv = Cross(d, e2);
    float det = Dot(e1, pv);
    Vec3 tv = o - p0;
    float u = Dot(tv, pv);
    Vec3 qv = Cross(tv, e1);
    float v = Dot(d, qv);
    float w = Dot(e2, qv);
    if (det > 0.0f) {
        if (!(u >= 0.0f && u <= det && v >= 0.0f && u + v <= det && w >= 0.0f))
            return false;
    } else if (det < 0.0f) {
        if (!(u <= 0.0f && u >= det && v <= 0.0f && u + v >= det && w <= 0.0f))
            return false;
    } else {
        return false;
    }
    float dist = w / det;
    if (!(dist <= 3.4e38f) || !NearTriangle(o, d, dist, p0, e1, e2))
        return false;
    *t = dist;
    return true;
}

// x as a cell or bin number 0 .. n - 1, clamped as a float first: NaN and infinities
// from degenerate spreads land at an end.
QM_INLINE int Bucket(float x, int n)
{
    return x >= 0.0f ? (x < (float)(n - 1) ? (int)x : n - 1) : 0;
}

// Keeps the hit if it is nearer than the best so far, or as near on a lower face;
// true when it was kept.
QM_INLINE bool Take(float t, uint32_t f, float *best, uint32_t *bestFace)
{
    if (t < *best || (t == *best && f < *bestFace)) {
        *best = t;
        *bestFace = f;
        return true;
    }
    return false;
}

// HitTriangle on four triangles at once, lane by lane the same operations in the same
// order, so the same bits come out.
#if defined(__SSE2__)
// Returns the lane that last became the best hit, or -1.
QM_INLINE int HitTriangles4(Vec3 o, Vec3 d, __m128 p0x, __m128 p0y, __m128 p0z, __m128 e1x,
                            __m128 e1y, __m128 e1z, __m128 e2x, __m128 e2y, __m128 e2z,
                            const uint32_t face[4], float *best, uint32_t *bestFace)
{
    const __m128 dx = _mm_set1_ps(d.x), dy = _mm_set1_ps(d.y), dz = _mm_set1_ps(d.z);
    // pv = d x e2; det = e1 . pv
    __m128 pvx = _mm_sub_ps(_mm_mul_ps(dy, e2z), _mm_mul_ps(dz, e2y));
    __m128 pvy = _mm_sub_ps(_mm_mul_ps(dz, e2x), _mm_mul_ps(dx, e2z));
    __m128 pvz = _mm_sub_ps(_mm_mul_ps(dx, e2y), _mm_mul_ps(dy, e2x));
    __m128 det =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(e1x, pvx), _mm_mul_ps(e1y, pvy)), _mm_mul_ps(e1z, pvz));
    // tv = o - p0; u = tv . pv; qv = tv x e1; v = d . qv; w = e2 . qv
    __m128 tvx = _mm_sub_ps(_mm_set1_ps(o.x), p0x);
    __m128 tvy = _mm_sub_ps(_mm_set1_ps(o.y), p0y);
    __m128 tvz = _mm_sub_ps(_mm_set1_ps(o.z), p0z);
    __m128 u =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(tvx, pvx), _mm_mul_ps(tvy, pvy)), _mm_mul_ps(tvz, pvz));
    __m128 qvx = _mm_sub_ps(_mm_mul_ps(tvy, e1z), _mm_mul_ps(tvz, e1y));
    __m128 qvy = _mm_sub_ps(_mm_mul_ps(tvz, e1x), _mm_mul_ps(tvx, e1z));
    __m128 qvz = _mm_sub_ps(_mm_mul_ps(tvx, e1y), _mm_mul_ps(tvy, e1x));
    __m128 v =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, qvx), _mm_mul_ps(dy, qvy)), _mm_mul_ps(dz, qvz));
    __m128 w =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(e2x, qvx), _mm_mul_ps(e2y, qvy)), _mm_mul_ps(e2z, qvz));
    const __m128 zero = _mm_setzero_ps();
    __m128 uv = _mm_add_ps(u, v);
    __m128 pos = _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(det, zero),
                                       _mm_and_ps(_mm_cmpge_ps(u, zero), _mm_cmple_ps(u, det))),
                            _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(v, zero), _mm_cmple_ps(uv, det)),
                                       _mm_cmpge_ps(w, zero)));
    __m128 neg = _mm_and_ps(_mm_and_ps(_mm_cmplt_ps(det, zero),
                                       _mm_and_ps(_mm_cmple_ps(u, zero), _mm_cmpge_ps(u, det))),
                            _mm_and_ps(_mm_and_ps(_mm_cmple_ps(v, zero), _mm_cmpge_ps(uv, det)),
                                       _mm_cmple_ps(w, zero)));
    int mask = _mm_movemask_ps(_mm_or_ps(pos, neg));
    if (!mask)
        return -1;
    // NearTriangle in four lanes. With every value finite, min and max are exact in any
    // order, so the lanes give NearTriangle's answer; a lane with an infinity or NaN
    // (a hostile mesh) asks NearTriangle itself.
    __m128 t = _mm_div_ps(w, det);
    // Only a lane at or before the best hit so far can be taken.
    mask &= _mm_movemask_ps(_mm_cmple_ps(t, _mm_set1_ps(*best)));
    if (!mask)
        return -1;
    __m128 px = _mm_add_ps(_mm_set1_ps(o.x), _mm_mul_ps(dx, t));
    __m128 py = _mm_add_ps(_mm_set1_ps(o.y), _mm_mul_ps(dy, t));
    __m128 pz = _mm_add_ps(_mm_set1_ps(o.z), _mm_mul_ps(dz, t));
    __m128 p1x = _mm_add_ps(p0x, e1x), p1y = _mm_add_ps(p0y, e1y), p1z = _mm_add_ps(p0z, e1z);
    __m128 p2x = _mm_add_ps(p0x, e2x), p2y = _mm_add_ps(p0y, e2y), p2z = _mm_add_ps(p0z, e2z);
    __m128 sum = _mm_add_ps(_mm_add_ps(_mm_add_ps(px, py), _mm_add_ps(pz, p0x)),
                            _mm_add_ps(_mm_add_ps(p0y, p0z), _mm_add_ps(p1x, p1y)));
    sum = _mm_add_ps(sum, _mm_add_ps(_mm_add_ps(p1z, p2x), _mm_add_ps(p2y, p2z)));
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    int finite = _mm_movemask_ps(_mm_cmplt_ps(_mm_and_ps(sum, absMask), _mm_set1_ps(INFINITY)));
    __m128 big = _mm_max_ps(_mm_max_ps(_mm_and_ps(px, absMask), _mm_and_ps(py, absMask)),
                            _mm_max_ps(_mm_and_ps(pz, absMask), _mm_and_ps(p0x, absMask)));
    big = _mm_max_ps(_mm_max_ps(big, _mm_set1_ps(1.0f)),
                     _mm_max_ps(_mm_and_ps(p0y, absMask), _mm_and_ps(p0z, absMask)));
    __m128 tol = _mm_mul_ps(_mm_set1_ps(kHitSlack), big);
    auto inside = [&](__m128 p, __m128 a, __m128 b, __m128 c) {
        __m128 lo = _mm_sub_ps(_mm_min_ps(_mm_min_ps(a, b), c), tol);
        __m128 hi = _mm_add_ps(_mm_max_ps(_mm_max_ps(a, b), c), tol);
        return _mm_and_ps(_mm_cmpge_ps(p, lo), _mm_cmple_ps(p, hi));
    };
    __m128 near =
        _mm_and_ps(_mm_and_ps(inside(px, p0x, p1x, p2x), inside(py, p0y, p1y, p2y)),
                   _mm_and_ps(inside(pz, p0z, p1z, p2z), _mm_cmple_ps(t, _mm_set1_ps(3.4e38f))));
    int accept = _mm_movemask_ps(near) & finite & mask;
    int odd = mask & ~finite;
    if (!(accept | odd))
        return -1;
    float tl[4];
    _mm_storeu_ps(tl, t);
    int taken = -1;
    for (int l = 0; l < 4; l++)
        if (((accept >> l) & 1) && Take(tl[l], face[l], best, bestFace))
            taken = l;
    if (odd) {
        float p[9][4];
        const __m128 rows[9] = {p0x, p0y, p0z, e1x, e1y, e1z, e2x, e2y, e2z};
        for (int k = 0; k < 9; k++)
            _mm_storeu_ps(p[k], rows[k]);
        for (int l = 0; l < 4; l++)
            if (((odd >> l) & 1) && tl[l] <= 3.4e38f &&
                NearTriangle(o, d, tl[l], {p[0][l], p[1][l], p[2][l]}, {p[3][l], p[4][l], p[5][l]},
                             {p[6][l], p[7][l], p[8][l]}) &&
                Take(tl[l], face[l], best, bestFace))
                taken = l;
    }
    return taken;
}
#endif

// The best hit's group and lane are kept (not its edges: copying them at every better
// hit costs more than reading them once at the end).
struct BestLane {
    const AccelTri4 *group = nullptr;
    int lane = 0;
};

QM_INLINE void HitTriangles4(Vec3 o, Vec3 d, const AccelTri4 &g, float *best, uint32_t *bestFace,
                             BestLane *where)
{
#if defined(__SSE2__)
    int l = HitTriangles4(o, d, _mm_loadu_ps(g.p0[0]), _mm_loadu_ps(g.p0[1]), _mm_loadu_ps(g.p0[2]),
                          _mm_loadu_ps(g.e1[0]), _mm_loadu_ps(g.e1[1]), _mm_loadu_ps(g.e1[2]),
                          _mm_loadu_ps(g.e2[0]), _mm_loadu_ps(g.e2[1]), _mm_loadu_ps(g.e2[2]),
                          g.face, best, bestFace);
    if (l >= 0)
        *where = {&g, l};
#else
    for (int l = 0; l < 4; l++) {
        Vec3 p0 = {g.p0[0][l], g.p0[1][l], g.p0[2][l]};
        Vec3 e1 = {g.e1[0][l], g.e1[1][l], g.e1[2][l]};
        Vec3 e2 = {g.e2[0][l], g.e2[1][l], g.e2[2][l]};
        float t;
        if (HitTriangle(o, d, p0, e1, e2, &t) && Take(t, g.face[l], best, bestFace))
            *where = {&g, l};
    }
#endif
}

// Face f's first corner and its edges p1 - p0 and p2 - p0, as every test computes them.
QM_INLINE void FaceEdges(const Mesh *m, uint32_t f, Vec3 *p0, Vec3 *e1, Vec3 *e2)
{
    *p0 = m->vertices[m->indices[3 * f]].pos;
    *e1 = m->vertices[m->indices[3 * f + 1]].pos - *p0;
    *e2 = m->vertices[m->indices[3 * f + 2]].pos - *p0;
}

// Face f into lane l of a group, as the loop computes p0, e1 and e2.
inline void PutTriangle(AccelTri4 *g, int l, const Mesh *m, uint32_t f)
{
    Vec3 p0, e1, e2;
    FaceEdges(m, f, &p0, &e1, &e2);
    for (int ax = 0; ax < 3; ax++) {
        g->p0[ax][l] = (&p0.x)[ax];
        g->e1[ax][l] = (&e1.x)[ax];
        g->e2[ax][l] = (&e2.x)[ax];
    }
    g->face[l] = f;
}

// The grid: built for meshes with enough faces; walked for every ray, or false for a
// non-finite ray, which the loop over all faces then answers.
void BuildGrid(MeshAccel *a, const Mesh *m);
bool IntersectGrid(const AccelGrid &g, Vec3 origin, Vec3 dir, float tPad, float *best,
                   uint32_t *bestFace, BestLane *where);
// The tree, for the meshes the grid does not take; its walk keeps the best hit so far.
void BuildTree(MeshAccel *a, const Mesh *m);
void IntersectTree(const MeshAccel &a, Vec3 origin, Vec3 dir, float pad, float tPad, float *best,
                   uint32_t *bestFace, BestLane *where);
