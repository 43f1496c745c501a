// mesh_intersect.cpp -- ray against mesh: both-sided triangle test and a bounding volume tree
//
// The tree only decides which triangles get tested; every test runs the same float
// operations on the same values as the loop over all faces, and ties go to the lower
// face, so both give bit-identical answers. Boxes are padded and pruning has a margin
// so that rounding in the box test never hides a triangle the loop would report.
#include <algorithm>
#include <cmath>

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

namespace {

constexpr int kMaxTreeDepth = 48;
constexpr int kLeafSize = 4;
constexpr int kBins = 16;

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

struct BuildTri {
    float lo[3], hi[3], c[3];
};

struct Builder {
    std::vector<AccelNode> nodes; // the binary tree, collapsed into the four-way one after
    std::vector<BuildTri> bt;
    std::vector<uint32_t> order;

    void Bounds(uint32_t first, uint32_t count, float lo[3], float hi[3])
    {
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

    static float Area(const float lo[3], const float hi[3])
    {
        float dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
        if (dx < 0)
            return 0.0f;
        return dx * dy + dy * dz + dz * dx;
    }

    void Build(uint32_t node, uint32_t first, uint32_t count, int depth)
    {
        AccelNode &n = nodes[node];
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
        // Only along the longest spread of centres: load time matters as much as the last
        // few per cent of search speed.
        float bestCost = INFINITY;
        int bestAxis = -1, bestBin = 0;
        int longest = 0;
        for (int k = 1; k < 3; k++)
            if (chi[k] - clo[k] > chi[longest] - clo[longest])
                longest = k;
        for (int axis = longest; axis == longest; axis++) {
            float ext = chi[axis] - clo[axis];
            if (!(ext > 0.0f))
                continue;
            float scale = kBins / ext;
            float blo[kBins][3], bhi[kBins][3];
            uint32_t bcount[kBins] = {};
            for (int b = 0; b < kBins; b++)
                for (int k = 0; k < 3; k++) {
                    blo[b][k] = INFINITY;
                    bhi[b][k] = -INFINITY;
                }
            for (uint32_t i = first; i < first + count; i++) {
                const BuildTri &t = bt[order[i]];
                int b = Bucket((t.c[axis] - clo[axis]) * scale, kBins);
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
                if (c == 0 || rCount[b + 1] == 0)
                    continue;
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
            float scale = kBins / (chi[bestAxis] - clo[bestAxis]);
            auto leftSide = [&](uint32_t ti) {
                int b = Bucket((bt[ti].c[bestAxis] - clo[bestAxis]) * scale, kBins);
                return b <= bestBin;
            };
            mid = (uint32_t)(std::partition(order.begin() + first, order.begin() + first + count,
                                            leftSide) -
                             order.begin());
            if (mid == first || mid == first + count)
                mid = first + count / 2;
        }
        uint32_t left = (uint32_t)nodes.size();
        nodes.emplace_back();
        nodes.emplace_back();
        nodes[node].first = left; // `n` may have moved
        nodes[node].count = 0;
        Build(left, first, mid - first, depth + 1);
        Build(left + 1, mid, first + count - mid, depth + 1);
    }

    // Four-way node for binary node `b`: its children, the largest opened up until
    // there are four.
    uint32_t Collapse(MeshAccel *a, uint32_t b)
    {
        uint32_t list[4] = {nodes[b].first, nodes[b].first + 1};
        int n = 2;
        while (n < 4) {
            int pick = -1;
            float area = -1;
            for (int i = 0; i < n; i++) {
                const AccelNode &c = nodes[list[i]];
                if (c.count == 0 && Area(c.lo, c.hi) > area) {
                    area = Area(c.lo, c.hi);
                    pick = i;
                }
            }
            if (pick < 0)
                break;
            uint32_t open = list[pick];
            list[pick] = nodes[open].first;
            list[n++] = nodes[open].first + 1;
        }
        uint32_t me = (uint32_t)a->nodes.size();
        a->nodes.emplace_back();
        AccelNode4 q = {};
        q.used = (1u << n) - 1;
        for (int i = 0; i < 4; i++) {
            for (int k = 0; k < 3; k++) {
                q.lo[k][i] = i < n ? nodes[list[i]].lo[k] : 0.0f;
                q.hi[k][i] = i < n ? nodes[list[i]].hi[k] : 0.0f;
            }
            q.child[i] = 0;
        }
        for (int i = 0; i < n; i++) {
            const AccelNode &c = nodes[list[i]];
            if (c.count > 0) {
                // Triangles first .. first + count of `order`; made into groups later.
                q.child[i] = ~(int32_t)a->leaves.size();
                a->leaves.push_back({c.first, c.count});
            } else {
                q.child[i] = (int32_t)Collapse(a, list[i]);
            }
        }
        a->nodes[me] = q;
        return me;
    }
};

} // namespace

namespace {

constexpr uint32_t kGridMinFaces = 64;

// Face f's first corner and its edges p1 - p0 and p2 - p0, as every test computes them.
QM_INLINE void FaceEdges(const Mesh *m, uint32_t f, Vec3 *p0, Vec3 *e1, Vec3 *e2)
{
    *p0 = m->vertices[m->indices[3 * f]].pos;
    *e1 = m->vertices[m->indices[3 * f + 1]].pos - *p0;
    *e2 = m->vertices[m->indices[3 * f + 2]].pos - *p0;
}

// Which axis face f's plane is square to: 0, 1 or 2 when both its edges have exactly
// zero along that axis, else 3. A ray with exactly zero along the same axis runs
// parallel to such a plane, and the triangle test then finds a determinant of exactly
// zero (or NaN), never a hit; so that ray may skip the class. A level design's floors
// and walls are nearly all such faces, and the game's wall and ground probes such rays.
uint8_t PlaneClass(const Mesh *m, uint32_t f)
{
    Vec3 p0, e1, e2;
    FaceEdges(m, f, &p0, &e1, &e2);
    for (uint8_t k = 0; k < 3; k++)
        if ((&e1.x)[k] == 0.0f && (&e2.x)[k] == 0.0f)
            return k;
    return 3;
}

// A cell's groups come in three slots: the faces square to x or z (walls), then those
// square to no axis, then those square to y (floors). A horizontal ray skips the floors
// and a vertical one the walls, each reading a single run.
constexpr int kSlots = 3;

int SlotOf(uint8_t planeClass)
{
    return planeClass == 1 ? 2 : planeClass == 3 ? 1 : 0;
}

// The slots a ray reads: lo .. hi - 1.
void SlotsFor(const float d[3], int *lo, int *hi)
{
    *lo = d[0] != 0.0f || d[2] != 0.0f ? 0 : 1;
    *hi = d[1] != 0.0f ? 3 : 2;
}

// Face f into lane l of a group, as the loop computes p0, e1 and e2.
void PutTriangle(AccelTri4 *g, int l, const Mesh *m, uint32_t f)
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

void BuildGrid(MeshAccel *a, const Mesh *m)
{
    AccelGrid &g = a->grid;
    uint32_t faces = m->FaceCount();
    if (faces < kGridMinFaces)
        return;
    float pad = 8 * kHitSlack * a->scale;
    float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (const MeshVertex &v : m->vertices)
        for (int k = 0; k < 3; k++) {
            lo[k] = std::min(lo[k], (&v.pos.x)[k]);
            hi[k] = std::max(hi[k], (&v.pos.x)[k]);
        }
    float ext[3], maxExt = 0;
    for (int k = 0; k < 3; k++) {
        lo[k] -= pad;
        hi[k] += pad;
        ext[k] = hi[k] - lo[k];
        maxExt = std::max(maxExt, ext[k]);
    }
    if (!(maxExt > 0.0f) || !(maxExt < 1e30f))
        return;
    // About a cell per face, shaped like the mesh.
    double vol = 1;
    for (int k = 0; k < 3; k++)
        vol *= std::max((double)ext[k], maxExt * 1e-3);
    double c = std::cbrt(1.0 * faces / vol);
    for (int k = 0; k < 3; k++) {
        g.n[k] = (int)std::min(256.0, std::max(1.0, std::round(ext[k] * c)));
        g.lo[k] = lo[k];
        g.hi[k] = hi[k];
        g.cell[k] = ext[k] / g.n[k];
        g.inv[k] = g.cell[k] > 0 ? 1.0f / g.cell[k] : 0.0f;
    }
    auto range = [&](int k, float a0, float a1, int *c0, int *c1) {
        *c0 = Bucket((a0 - pad - g.lo[k]) * g.inv[k], g.n[k]);
        *c1 = Bucket((a1 + pad - g.lo[k]) * g.inv[k], g.n[k]);
    };
    size_t cells = (size_t)g.n[0] * g.n[1] * g.n[2];
    std::vector<uint32_t> count(cells + 1, 0);
    std::vector<int> box(6 * (size_t)faces);
    uint64_t refs = 0;
    for (uint32_t f = 0; f < faces; f++) {
        Vec3 p[3];
        for (int k = 0; k < 3; k++)
            p[k] = m->vertices[m->indices[3 * f + k]].pos;
        int *b = &box[6 * (size_t)f];
        for (int k = 0; k < 3; k++) {
            float c0 = (&p[0].x)[k], c1 = (&p[1].x)[k], c2 = (&p[2].x)[k];
            range(k, std::min({c0, c1, c2}), std::max({c0, c1, c2}), &b[k], &b[k + 3]);
        }
        refs += (uint64_t)(b[3] - b[0] + 1) * (b[4] - b[1] + 1) * (b[5] - b[2] + 1);
    }
    if (refs > 32ull * faces + 4096) { // huge triangles everywhere: the tree does better
        g.n[0] = g.n[1] = g.n[2] = 0;
        return;
    }
    auto cellIndex = [&](int x, int y, int z) { return ((size_t)z * g.n[1] + y) * g.n[0] + x; };
    for (uint32_t f = 0; f < faces; f++) {
        const int *b = &box[6 * (size_t)f];
        for (int z = b[2]; z <= b[5]; z++)
            for (int y = b[1]; y <= b[4]; y++)
                for (int x = b[0]; x <= b[3]; x++)
                    count[cellIndex(x, y, z)]++;
    }
    // Faces per cell in face order, then packed four to a group.
    std::vector<uint32_t> first(cells + 1, 0);
    for (size_t c = 0; c < cells; c++)
        first[c + 1] = first[c] + count[c];
    std::vector<uint32_t> list(first[cells]);
    std::vector<uint32_t> fill(first.begin(), first.end() - 1);
    for (uint32_t f = 0; f < faces; f++) {
        const int *b = &box[6 * (size_t)f];
        for (int z = b[2]; z <= b[5]; z++)
            for (int y = b[1]; y <= b[4]; y++)
                for (int x = b[0]; x <= b[3]; x++)
                    list[fill[cellIndex(x, y, z)]++] = f;
    }
    std::vector<uint8_t> plane(faces);
    for (uint32_t f = 0; f < faces; f++)
        plane[f] = PlaneClass(m, f);
    g.start.assign(kSlots * cells + 1, 0);
    g.groups.reserve(first[cells] / 4 + cells);
    for (size_t c = 0; c < cells; c++) {
        for (int slot = 0; slot < kSlots; slot++) {
            g.start[kSlots * c + slot] = (uint32_t)g.groups.size();
            AccelTri4 t = {};
            int l = 0;
            for (uint32_t k = first[c]; k < first[c + 1]; k++) {
                if (SlotOf(plane[list[k]]) != slot)
                    continue;
                PutTriangle(&t, l, m, list[k]);
                if (++l == 4) {
                    g.groups.push_back(t);
                    t = {};
                    l = 0;
                }
            }
            if (l > 0)
                g.groups.push_back(t);
        }
    }
    g.start[kSlots * cells] = (uint32_t)g.groups.size();
}

// Walks the grid cell by cell (Amanatides and Woo), from the origin or from where the
// ray enters the grid. False for a non-finite ray, which the loop over all faces answers.
bool IntersectGrid(const AccelGrid &g, Vec3 origin, Vec3 dir, float tPad, float *best,
                   uint32_t *bestFace, BestLane *where)
{
    const float o[3] = {origin.x, origin.y, origin.z}, d[3] = {dir.x, dir.y, dir.z};
    // Divisions, not reciprocals: a tiny component must give a huge distance, not NaN.
    float tEnter = 0.0f, tExit = INFINITY;
    for (int k = 0; k < 3; k++) {
        if (!(std::fabs(o[k]) < 1e30f) || !(std::fabs(d[k]) < 1e30f))
            return false;
        if (d[k] == 0.0f) {
            if (o[k] < g.lo[k] || o[k] > g.hi[k])
                return true; // beside the grid, running parallel to it
            continue;
        }
        float t0 = (g.lo[k] - o[k]) / d[k], t1 = (g.hi[k] - o[k]) / d[k];
        if (t0 > t1)
            std::swap(t0, t1);
        tEnter = std::max(tEnter, t0);
        tExit = std::min(tExit, t1);
    }
    if (!(tEnter <= tExit))
        return true; // misses the grid, so every face
    int c[3], step[3];
    float tMax[3], tDelta[3];
    for (int k = 0; k < 3; k++) {
        float e = tEnter > 0.0f ? o[k] + d[k] * tEnter : o[k];
        c[k] = Bucket((e - g.lo[k]) * g.inv[k], g.n[k]); // e may be infinite
        if (d[k] > 0.0f) {
            step[k] = 1;
            tMax[k] = (g.lo[k] + (c[k] + 1) * g.cell[k] - o[k]) / d[k];
            tDelta[k] = g.cell[k] / d[k];
        } else if (d[k] < 0.0f) {
            step[k] = -1;
            tMax[k] = (g.lo[k] + c[k] * g.cell[k] - o[k]) / d[k];
            tDelta[k] = -g.cell[k] / d[k];
        } else {
            step[k] = 0;
            tMax[k] = INFINITY;
            tDelta[k] = INFINITY;
        }
    }
    int slotLo, slotHi;
    SlotsFor(d, &slotLo, &slotHi);
    const size_t sy = (size_t)g.n[0], sz = (size_t)g.n[0] * g.n[1];
    for (;;) {
        const uint32_t *s = &g.start[kSlots * (c[2] * sz + c[1] * sy + c[0])];
        for (uint32_t i = s[slotLo], e = s[slotHi]; i < e; i++)
            HitTriangles4(origin, dir, g.groups[i], best, bestFace, where);
        int k = tMax[0] < tMax[1] ? (tMax[0] < tMax[2] ? 0 : 2) : (tMax[1] < tMax[2] ? 1 : 2);
        // The next cell starts at tMax[k]: past the best hit (with a margin), or no next cell.
        if (step[k] == 0 || tMax[k] > *best + *best * 1e-3f + tPad)
            break;
        c[k] += step[k];
        if (c[k] < 0 || c[k] >= g.n[k])
            break;
        tMax[k] += tDelta[k];
    }
    return true;
}

} // namespace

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
    a->scale = 1.0f;
    for (const MeshVertex &v : m->vertices)
        a->scale = std::max({a->scale, std::fabs(v.pos.x), std::fabs(v.pos.y), std::fabs(v.pos.z)});
    if (faces == 0)
        return;
    BuildGrid(a, m);
    if (a->grid.n[0] > 0)
        return;
    Builder b;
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
    b.nodes.reserve(2 * faces);
    b.nodes.emplace_back();
    b.Build(0, 0, faces, 0);
    if (b.nodes[0].count > 0) {
        // Few faces: one node with one leaf.
        AccelNode4 q = {};
        for (int k = 0; k < 3; k++) {
            q.lo[k][0] = b.nodes[0].lo[k];
            q.hi[k][0] = b.nodes[0].hi[k];
        }
        q.child[0] = ~0;
        q.used = 1;
        a->nodes.push_back(q);
        a->leaves.push_back({0, faces});
    } else {
        a->nodes.reserve(b.nodes.size() / 2);
        b.Collapse(a, 0);
    }
    // Leaves name ranges of b.order; give each its groups of four.
    for (AccelLeaf &leaf : a->leaves) {
        uint32_t group = (uint32_t)a->tris.size();
        for (uint32_t k = 0; k < leaf.count; k += 4) {
            AccelTri4 g = {};
            for (uint32_t l = 0; l < 4 && k + l < leaf.count; l++) {
                PutTriangle(&g, l, m, b.order[leaf.first + k + l]);
            }
            a->tris.push_back(g);
        }
        leaf.first = group;
        leaf.count = (uint32_t)a->tris.size() - group;
    }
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
    float reach = std::max({a->scale, std::fabs(o[0]), std::fabs(o[1]), std::fabs(o[2])});
    float pad = 4 * kHitSlack * reach;
    // Pruning margin in ray units: the padding plus a relative slack for rounding.
    float tPad = pad / std::max(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 1e-30f);
    float best = INFINITY;
    uint32_t bestFace = 0xffffffffu;
    BestLane where;
    if (a->grid.n[0] > 0) {
        if (!IntersectGrid(a->grid, origin, dir, tPad, &best, &bestFace, &where))
            return IntersectMeshAllFaces(m, origin, dir, face, dist, edge1, edge2);
        return Report(bestFace, best, where, face, dist, edge1, edge2);
    }
    // Box planes are moved out by `pad`: the low one is met at (lo - (o + pad)) * inv, the
    // high one at (hi - (o - pad)) * inv. A zero direction component becomes tiny, so a
    // slab is then all or nothing, with no 0 * inf.
    float oLo[3], oHi[3], inv[3];
    for (int k = 0; k < 3; k++) {
        float dk = std::fabs(d[k]) < 1e-30f ? std::copysign(1e-30f, d[k]) : d[k];
        inv[k] = 1.0f / dk;
        oLo[k] = o[k] + pad;
        oHi[k] = o[k] - pad;
    }
    // Nodes and leaves waiting, with the distance at which the ray enters their box;
    // the nearest is on top.
    int32_t stack[kMaxTreeDepth * 3 + 8];
    float stackT[kMaxTreeDepth * 3 + 8];
    int top = 0;
    stack[top] = 0;
    stackT[top++] = -INFINITY;
    while (top > 0) {
        --top;
        // A box that starts clearly beyond the best hit cannot hold a nearer or equal one.
        float limit = best + best * 1e-3f + tPad;
        if (stackT[top] > limit)
            continue;
        int32_t id = stack[top];
        if (id < 0) {
            const AccelLeaf &leaf = a->leaves[~id];
            for (uint32_t j = leaf.first; j < leaf.first + leaf.count; j++)
                HitTriangles4(origin, dir, a->tris[j], &best, &bestFace, &where);
            continue;
        }
        const AccelNode4 &n = a->nodes[id];
        float tn[4];
        uint32_t mask;
#if defined(__SSE2__)
        __m128 tmin = _mm_set1_ps(-INFINITY), tmax = _mm_set1_ps(INFINITY);
        for (int k = 0; k < 3; k++) {
            __m128 iv = _mm_set1_ps(inv[k]);
            __m128 t0 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(n.lo[k]), _mm_set1_ps(oLo[k])), iv);
            __m128 t1 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(n.hi[k]), _mm_set1_ps(oHi[k])), iv);
            tmin = _mm_max_ps(tmin, _mm_min_ps(t0, t1));
            tmax = _mm_min_ps(tmax, _mm_max_ps(t0, t1));
        }
        __m128 ok = _mm_and_ps(_mm_cmple_ps(tmin, tmax),
                               _mm_and_ps(_mm_cmpge_ps(tmax, _mm_setzero_ps()),
                                          _mm_cmple_ps(tmin, _mm_set1_ps(limit))));
        mask = (uint32_t)_mm_movemask_ps(ok) & n.used;
        _mm_storeu_ps(tn, tmin);
#else
        mask = 0;
        for (int i = 0; i < 4; i++) {
            float lo = -INFINITY, hi = INFINITY;
            for (int k = 0; k < 3; k++) {
                float t0 = (n.lo[k][i] - oLo[k]) * inv[k], t1 = (n.hi[k][i] - oHi[k]) * inv[k];
                lo = std::max(lo, std::min(t0, t1));
                hi = std::min(hi, std::max(t0, t1));
            }
            tn[i] = lo;
            if (lo <= hi && hi >= 0.0f && lo <= limit)
                mask |= 1u << i;
        }
        mask &= n.used;
#endif
        // Push the children hit, farthest first, so the nearest comes off next.
        int base = top;
        while (mask) {
            int i = __builtin_ctz(mask);
            mask &= mask - 1;
            int j = top++;
            while (j > base && stackT[j - 1] < tn[i]) {
                stack[j] = stack[j - 1];
                stackT[j] = stackT[j - 1];
                j--;
            }
            stack[j] = n.child[i];
            stackT[j] = tn[i];
        }
    }
    return Report(bestFace, best, where, face, dist, edge1, edge2);
}
