// intersect_tree.cpp -- the bounding volume tree of the ray search, for crowded meshes
#include "core/intersect_accel.h"

namespace {

// Builds a four-way bounding volume tree over a mesh's triangles, then walks it to find the
// nearest hit of a ray. BuildTree computes a box and centre per face, lets Builder split the faces
// into a binary tree, and has Collapse merge that tree into four-way nodes. It then packs the
// faces of each leaf into groups of four. IntersectTree walks the result with its own stack,
// nearest box first, and shrinks the search distance as hits are found. Both halves rely on node 0
// being the root and on negative child numbers meaning leaves.
constexpr int kLeafSize = 4;
constexpr int kBins = 16;

struct BuildTri {
    float lo[3], hi[3], c[3];
};

// Working state for one build. The triangles in `bt` stay put; only `order` is permuted, so a node
// is a range of `order`. In `nodes` a count above zero marks a leaf and a count of zero an inner
// node, whose children are at `first` and `first + 1`.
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

    // Half the surface area, which is enough because areas are only compared with one another. An
    // empty box is inverted, so dx is -infinity; without the test its products would come out as
    // +infinity.
    static float Area(const float lo[3], const float hi[3])
    {
        float dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
        if (dx < 0)
            return 0.0f;
        return dx * dy + dy * dz + dz * dx;
    }

    // Fills `node` for the range first .. first + count of `order` and splits it recursively. It
    // is written as a leaf first and turned into an inner node only if a split follows. The depth
    // limit can leave a leaf with more than kLeafSize triangles.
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
        // The body runs once, for the longest axis. With no spread at all the `continue` ends the
        // loop and leaves bestAxis at -1, which selects the split in halves below.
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
                // With centres from 0 to 8 the scale is 2, so a centre at 3 gives 6. The largest
                // centre gives about 16, one past the last bin, so a valid index rests on Bucket.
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
            // rArea[b] and rCount[b] describe bins b to the last. Bin 0 is left out because a
            // split needs something on its left.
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
                // Each side costs its area times its triangle count. A left side of area 2 with 3
                // triangles and a right side of area 4 with 1 cost 6 + 4 = 10.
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
            // Scale and bucket must be computed just as in the binning above, so that the
            // partition puts on the left the same triangles that were counted in bins 0 to
            // bestBin.
            float scale = kBins / (chi[bestAxis] - clo[bestAxis]);
            auto leftSide = [&](uint32_t ti) {
                int b = Bucket((bt[ti].c[bestAxis] - clo[bestAxis]) * scale, kBins);
                return b <= bestBin;
            };
            mid = (uint32_t)(std::partition(order.begin() + first, order.begin() + first + count,
                                            leftSide) -
                             order.begin());
            // Both children must get triangles, since a count of zero would read as an inner node.
            // More than four are present here, so halving leaves neither side empty.
            if (mid == first || mid == first + count)
                mid = first + count / 2;
        }
        // The two children are added together because only the left index is stored; the right one
        // is taken to be next to it.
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
                // Leaves cannot be opened. Opening replaces one entry by its two children, so the
                // list grows by one each round: 2, 3, 4. It stays shorter when only leaves remain.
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
        // The slot is taken before the recursion, so a parent comes before its children and the
        // root gets index 0. The node is filled in a local copy because the recursion may
        // reallocate a->nodes.
        a->nodes.emplace_back();
        AccelNode4 q = {};
        // One bit per child in use: three children give 7. The boxes of unused lanes are zero and
        // could be hit by a ray, so the search has to mask them out.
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
            // Leaf i is stored as ~i, which is negative even for leaf 0: 0 becomes -1 and 5
            // becomes -6. Node indices stay zero or above.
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

// Expects a->nodes and a->leaves to be empty, since the search starts at node 0 and the
// single-leaf case names leaf 0.
void BuildTree(MeshAccel *a, const Mesh *m)
{
    uint32_t faces = m->FaceCount();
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
    // With no empty leaves a binary tree over n faces has at most 2n - 1 nodes, so 10 faces need
    // no more than 19.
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
        // Each four-way node comes from a different inner binary node, and those are just under
        // half of all: 9 of 19.
        a->nodes.reserve(b.nodes.size() / 2);
        b.Collapse(a, 0);
    }
    // Leaves name ranges of b.order; give each its groups of four.
    for (AccelLeaf &leaf : a->leaves) {
        uint32_t group = (uint32_t)a->tris.size();
        // A leaf of 6 triangles makes two groups, the second with two lanes filled and the others
        // left zero. The leaf's range then changes meaning, from triangles in `order` to groups in
        // a->tris.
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

// `best` is read as well as written: on entry it must hold the farthest distance of interest, and
// boxes beyond it are skipped from the start.
void IntersectTree(const MeshAccel &a, Vec3 origin, Vec3 dir, float pad, float tPad, float *best,
                   uint32_t *bestFace, BestLane *where)
{
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {dir.x, dir.y, dir.z};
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
        float limit = *best + *best * 1e-3f + tPad;
        if (stackT[top] > limit)
            continue;
        int32_t id = stack[top];
        if (id < 0) {
            const AccelLeaf &leaf = a.leaves[~id];
            for (uint32_t j = leaf.first; j < leaf.first + leaf.count; j++)
                HitTriangles4(origin, dir, a.tris[j], best, bestFace, where);
            continue;
        }
        const AccelNode4 &n = a.nodes[id];
        float tn[4];
        uint32_t mask;
#if defined(__SSE2__)
        __m128 tmin = _mm_set1_ps(-INFINITY), tmax = _mm_set1_ps(INFINITY);
        for (int k = 0; k < 3; k++) {
            __m128 iv = _mm_set1_ps(inv[k]);
            __m128 t0 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(n.lo[k]), _mm_set1_ps(oLo[k])), iv);
            __m128 t1 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(n.hi[k]), _mm_set1_ps(oHi[k])), iv);
            // The ray is inside the box where its three slab intervals overlap. Intervals 2..6 and
            // 4..9 leave 4..6; 2..3 and 4..9 leave 4..3, a miss. Min and max order t0 and t1 for
            // rays running in the negative direction.
            tmin = _mm_max_ps(tmin, _mm_min_ps(t0, t1));
            tmax = _mm_min_ps(tmax, _mm_max_ps(t0, t1));
        }
        // A child counts if the overlap is not empty, does not end behind the origin, and begins
        // within the limit.
        __m128 ok = _mm_and_ps(_mm_cmple_ps(tmin, tmax),
                               _mm_and_ps(_mm_cmpge_ps(tmax, _mm_setzero_ps()),
                                          _mm_cmple_ps(tmin, _mm_set1_ps(limit))));
        mask = (uint32_t)_mm_movemask_ps(ok) & n.used;
        _mm_storeu_ps(tn, tmin);
#else
        // The same test as the SSE branch, one lane at a time; both must leave the same meaning in
        // `mask` and `tn`.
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
            // Insertion sort among the entries of this node only; `base` protects those already
            // waiting. Entry distances 5, 2, 9 end up as 9, 5, 2 from bottom to top.
            while (j > base && stackT[j - 1] < tn[i]) {
                stack[j] = stack[j - 1];
                stackT[j] = stackT[j - 1];
                j--;
            }
            stack[j] = n.child[i];
            stackT[j] = tn[i];
        }
    }
}
