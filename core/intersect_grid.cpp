// intersect_grid.cpp -- the uniform grid of the ray search, for the rays that start inside
#include "core/intersect_accel.h"

namespace {

constexpr uint32_t kGridMinFaces = 64;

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

} // namespace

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
