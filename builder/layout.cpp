// layout.cpp -- turns a stage layout into the meshes of its map slots
#include "builder/layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Turns a layout's blocks and flights into textured polygons for three map slots. The Add and
// Carve helpers only append records; BuildLayoutMeshes later reads them in two passes. The first
// paints the blocks, in list order, onto a grid cut at the coordinates of blocks and flights, and
// merges the exposed cell faces into rectangles. The second sweeps ramps and stairs on top as
// strips with optional sides. The passes are tied together by HiddenByFlight, which keeps block
// faces buried in a flight out of the mesh.
void AddBox(Layout &l, float x0, float x1, float y0, float y1, float z0, float z1, int surface,
            int slot)
{
    l.blocks.push_back({Add, x0, x1, y0, y1, z0, z1, surface, slot});
}

void CarveBox(Layout &l, float x0, float x1, float y0, float y1, float z0, float z1)
{
    // The surface and slot are fillers: a carved cell is stored as -1, so it has no owner to look
    // them up from. A carve affects only blocks appended before it.
    l.blocks.push_back({Carve, x0, x1, y0, y1, z0, z1, 0, 0});
}

void AddRamp(Layout &l, float x0, float x1, float z0, float z1, RiseDir rise, float h0, float h1,
             int surface, int slot, bool sideLow, bool sideHigh)
{
    // The zero stepRise makes BuildFlight draw a single slope. The base equals h0, so open sides
    // reach down to the height of the foot.
    l.flights.push_back(
        {x0, x1, z0, z1, rise, h0, h1, 0, 0, 0, h0, sideLow, sideHigh, surface, slot});
}

void AddStair(Layout &l, float x0, float x1, float z0, float z1, RiseDir rise, float h0, float h1,
              int surface, int slot, bool sideLow, bool sideHigh)
{
    // h1 - h0 must be a whole number of 0.5 steps and the footprint long enough for their risers,
    // or BuildFlight aborts. A rise of 2 over a length of 4 gives four steps, each 1 long.
    l.flights.push_back(
        {x0, x1, z0, z1, rise, h0, h1, 0.5f, 0.5f, 0.5f, h0, sideLow, sideHigh, surface, slot});
}

// ---------------------------------------------------------------------------
// Solid blocks: a grid over every distinct coordinate, each cell owned by the last block
// over it, and the faces between solid and empty cells merged into rectangles.

namespace {

// Cell i on an axis spans c[i] to c[i + 1], so cells differ in size. The third index varies
// fastest in owner.
struct Grid {
    std::vector<float> c[3]; // coordinates per axis
    std::vector<int> owner;  // per cell: block index, or -1 for empty
    int n[3];                // cells per axis

    int &At(int i, int j, int k) { return owner[((size_t)i * n[1] + j) * n[2] + k]; }
    int Get(int i, int j, int k) const
    {
        // Outside the grid counts as empty, which lets solid cells on its rim get their outer
        // faces.
        if (i < 0 || j < 0 || k < 0 || i >= n[0] || j >= n[1] || k >= n[2])
            return -1;
        return owner[((size_t)i * n[1] + j) * n[2] + k];
    }
};

int Find(const std::vector<float> &v, float x)
{
    // Gives an exact index only for a value that is in the sorted list. BuildBlocks ensures this
    // by collecting the block coordinates before it looks them up.
    return (int)(std::lower_bound(v.begin(), v.end(), x) - v.begin());
}

struct TexTable {
    std::vector<std::string> names;
    int Id(const std::string &s)
    {
        for (size_t i = 0; i < names.size(); i++)
            if (names[i] == s)
                return (int)i;
        names.push_back(s);
        return (int)names.size() - 1;
    }
};

// World-aligned texture coordinates: one repeat per 4 units.
void FaceUV(int axis, const float p[3], float uv[2])
{
    // Coordinates depend on world position alone, so the texture runs on unbroken across
    // neighbouring rectangles, however the cells were merged.
    if (axis == 1) {
        uv[0] = p[0] / 4;
        uv[1] = p[2] / 4;
    } else if (axis == 0) {
        uv[0] = p[2] / 4;
        uv[1] = -p[1] / 4;
    } else {
        uv[0] = p[0] / 4;
        uv[1] = -p[1] / 4;
    }
}

void EmitRect(XMeshData &m, int axis, float plane, float a0, float a1, float b0, float b1, int sign,
              uint32_t mat)
{
    // Axis a is the first of the other two axes in x, y, z order, b the second.
    int ua = axis == 0 ? 1 : 0, ub = axis == 2 ? 1 : 2;
    float p[4][3], uv[4][2];
    // The corners go round the rectangle in the same order for both signs; only the normal tells
    // which way the face looks.
    float as[4] = {a0, a1, a1, a0}, bs[4] = {b0, b0, b1, b1};
    for (int i = 0; i < 4; i++) {
        p[i][axis] = plane;
        p[i][ua] = as[i];
        p[i][ub] = bs[i];
        FaceUV(axis, p[i], uv[i]);
    }
    float n[3] = {0, 0, 0};
    n[axis] = (float)sign;
    AddFlatPoly(m, p, uv, 4, n, mat);
}

// The face of the upper floor that a ramp or stair runs up against lies inside the
// flight's body. It must not be emitted: in another map slot than the flight it would
// still be seen by the wall probes, through the flight's own faces, and stop the dragon.
bool HiddenByFlight(const Layout &l, int axis, float plane, int sign, const float lo[3],
                    const float hi[3])
{
    for (const Flight &f : l.flights) {
        int fAxis = f.rise == RiseNorth || f.rise == RiseSouth ? 2 : 0;
        bool up = f.rise == RiseNorth || f.rise == RiseEast;
        // A flight rising south over z 0 to 8 has its low end at 8 and its high end at 0. The
        // comparisons with plane below can be exact because the grid lines are copies of these
        // same values.
        float lowEnd = fAxis == 2 ? (up ? f.z0 : f.z1) : (up ? f.x0 : f.x1);
        float highEnd = fAxis == 2 ? (up ? f.z1 : f.z0) : (up ? f.x1 : f.x0);
        int cross = fAxis == 2 ? 0 : 2;
        float c0 = cross == 0 ? f.x0 : f.z0, c1 = cross == 0 ? f.x1 : f.z1;
        // The face must lie wholly within the flight's width and not reach below its base. The
        // grid is cut at the flight's edges, so a cell face does not straddle them.
        if (axis != fAxis || lo[cross] < c0 || hi[cross] > c1 || lo[1] < f.base)
            continue;
        // The upper floor's face at the top, looking back down the flight; and where a
        // flight starts above its base, the lower floor's face at the foot.
        if (plane == highEnd && sign == (up ? -1 : 1) && hi[1] <= f.h1)
            return true;
        // Can match only when base is below h0; with the two equal, a face of some height cannot
        // start at base and still end by h0.
        if (plane == lowEnd && sign == (up ? 1 : -1) && hi[1] <= f.h0)
            return true;
    }
    return false;
}

void BuildBlocks(const Layout &l, XMeshData slots[3])
{
    Grid g;
    for (const Block &b : l.blocks) {
        g.c[0].push_back(b.x0), g.c[0].push_back(b.x1);
        g.c[1].push_back(b.y0), g.c[1].push_back(b.y1);
        g.c[2].push_back(b.z0), g.c[2].push_back(b.z1);
    }
    for (const Flight &f : l.flights) { // so that cells end where flights do
        g.c[0].push_back(f.x0), g.c[0].push_back(f.x1);
        // Cuts at these heights let HiddenByFlight decide for whole cells whether they lie beneath
        // the flight's ends.
        g.c[1].push_back(f.base), g.c[1].push_back(f.h0), g.c[1].push_back(f.h1);
        g.c[2].push_back(f.z0), g.c[2].push_back(f.z1);
    }
    for (int a = 0; a < 3; a++) {
        std::sort(g.c[a].begin(), g.c[a].end());
        g.c[a].erase(std::unique(g.c[a].begin(), g.c[a].end()), g.c[a].end());
        g.n[a] = (int)g.c[a].size() - 1;
    }
    g.owner.assign((size_t)g.n[0] * g.n[1] * g.n[2], -1);
    for (size_t bi = 0; bi < l.blocks.size(); bi++) {
        const Block &b = l.blocks[bi];
        int i0 = Find(g.c[0], b.x0), i1 = Find(g.c[0], b.x1);
        int j0 = Find(g.c[1], b.y0), j1 = Find(g.c[1], b.y1);
        int k0 = Find(g.c[2], b.z0), k1 = Find(g.c[2], b.z1);
        int v = b.op == Add ? (int)bi : -1;
        for (int i = i0; i < i1; i++)
            for (int j = j0; j < j1; j++)
                for (int k = k0; k < k1; k++)
                    g.At(i, j, k) = v;
    }

    TexTable tex;
    for (int axis = 0; axis < 3; axis++) {
        int ua = axis == 0 ? 1 : 0, ub = axis == 2 ? 1 : 2;
        int na = g.n[ua], nb = g.n[ub];
        std::vector<int> mask((size_t)na * nb);
        // There is one plane more than there are cells; at the first and last, one neighbour lies
        // outside and reads as empty.
        for (int p = 0; p <= g.n[axis]; p++) {
            float plane = g.c[axis][p];
            for (int a = 0; a < na; a++)
                for (int b = 0; b < nb; b++) {
                    int lo[3], hi[3];
                    lo[axis] = p - 1, hi[axis] = p;
                    lo[ua] = hi[ua] = a;
                    lo[ub] = hi[ub] = b;
                    int A = g.Get(lo[0], lo[1], lo[2]), B = g.Get(hi[0], hi[1], hi[2]);
                    int key = -1;
                    // Two solid cells have no face between them, even when they belong to
                    // different blocks or slots.
                    if ((A >= 0) != (B >= 0)) {
                        int owner = A >= 0 ? A : B;
                        // 1 when the solid is on the lower side, so the face looks along the
                        // positive axis.
                        int sign = A >= 0 ? 1 : 0;
                        const Block &blk = l.blocks[owner];
                        const Surface &s = l.surfaces[blk.surface];
                        // These hide the cell indices of the same names and hold the face's extent
                        // in world units.
                        float lo[3], hi[3];
                        lo[axis] = hi[axis] = plane;
                        lo[ua] = g.c[ua][a], hi[ua] = g.c[ua][a + 1];
                        lo[ub] = g.c[ub][b], hi[ub] = g.c[ub][b + 1];
                        if (HiddenByFlight(l, axis, plane, sign ? 1 : -1, lo, hi)) {
                            // The mask starts out zeroed and 0 is a valid key, so a skipped cell
                            // has to be marked as empty.
                            mask[(size_t)a * nb + b] = -1;
                            continue;
                        }
                        const std::string *t = &s.wall;
                        // A block over y -1..4 carved from y 0 upward shows its floor texture at
                        // 0, and its cap at 4 where it was left standing.
                        if (axis == 1 && sign == 1)
                            t = plane == blk.y1 ? &s.cap : &s.floor;
                        // Slot 1, texture 3, sign 1 packs to (259 << 1) | 1 = 519, and unpacks
                        // below as 259 / 256 = 1 and 259 % 256 = 3. Texture ids must stay below
                        // 256, or they would run into the slot.
                        key = ((blk.slot * 256 + tex.Id(*t)) << 1) | sign;
                    }
                    mask[(size_t)a * nb + b] = key;
                }
            // Greedy merge: grow each rectangle along b, then along a.
            for (int a = 0; a < na; a++)
                for (int b = 0; b < nb; b++) {
                    // Only equal keys merge, so a rectangle has one slot, one texture and one
                    // direction.
                    int key = mask[(size_t)a * nb + b];
                    if (key < 0)
                        continue;
                    int b1 = b + 1;
                    while (b1 < nb && mask[(size_t)a * nb + b1] == key)
                        b1++;
                    int a1 = a + 1;
                    // A further row is taken only if its whole stretch b..b1 matches; a partial
                    // match would break the rectangle.
                    for (; a1 < na; a1++) {
                        bool full = true;
                        for (int bb = b; bb < b1 && full; bb++)
                            full = mask[(size_t)a1 * nb + bb] == key;
                        if (!full)
                            break;
                    }
                    // Clears the cells just used, so the scan does not emit them again.
                    for (int aa = a; aa < a1; aa++)
                        for (int bb = b; bb < b1; bb++)
                            mask[(size_t)aa * nb + bb] = -1;
                    int sign = (key & 1) ? 1 : -1;
                    int slot = (key >> 1) / 256, t = (key >> 1) % 256;
                    XMeshData &m = slots[slot];
                    uint32_t mat = MatIndex(m, TexturedMat(tex.names[t]));
                    EmitRect(m, axis, plane, g.c[ua][a], g.c[ua][a1], g.c[ub][b], g.c[ub][b1], sign,
                             mat);
                }
        }
    }
}

// ---------------------------------------------------------------------------
// Ramps and stairs: a profile of (run, height) points swept across the footprint.

void BuildFlight(const Layout &l, const Flight &f, XMeshData slots[3])
{
    // From here on a flight is described by its run, 0 at the foot and len at the top; place turns
    // that into world coordinates. Rising south from z1 = 8, a run of 3 lands at z = 5.
    bool alongZ = f.rise == RiseNorth || f.rise == RiseSouth;
    float len = alongZ ? f.z1 - f.z0 : f.x1 - f.x0;
    float c0 = alongZ ? f.x0 : f.z0, c1 = alongZ ? f.x1 : f.z1;
    // World position of run s, cross coordinate c, height y.
    auto place = [&](float s, float c, float y, float out[3]) {
        float along;
        switch (f.rise) {
        case RiseNorth:
            along = f.z0 + s;
            break;
        case RiseSouth:
            along = f.z1 - s;
            break;
        case RiseEast:
            along = f.x0 + s;
            break;
        default:
            along = f.x1 - s;
            break;
        }
        out[0] = alongZ ? c : along;
        out[1] = y;
        out[2] = alongZ ? along : c;
    };
    float es[3] = {0, 0, 0}; // world direction of the run
    if (f.rise == RiseNorth)
        es[2] = 1;
    else if (f.rise == RiseSouth)
        es[2] = -1;
    else if (f.rise == RiseEast)
        es[0] = 1;
    else
        es[0] = -1;

    std::vector<float> ps, ph; // profile
    ps.push_back(0), ph.push_back(f.h0);
    if (f.stepRise <= 0) {
        ps.push_back(len), ph.push_back(f.h1);
    } else {
        // Rounded, since a quotient just under a whole number would otherwise lose a step.
        int steps = (int)std::lround((f.h1 - f.h0) / f.stepRise);
        float run = len / steps;
        // A rise of 1.75 in steps of 0.5 rounds to 4 steps, or 2.0, and is refused here rather
        // than built to the wrong height.
        if (run < f.stepRiser || std::fabs(steps * f.stepRise - (f.h1 - f.h0)) > 1e-4f) {
            std::fprintf(stderr, "qm_content: a stair does not fit its footprint\n");
            std::abort();
        }
        for (int i = 0; i < steps; i++) {
            float s = i * run, h = f.h0 + (i + 1) * f.stepRise;
            // Two points a step: the top of the leaning riser, then the end of the level tread.
            // From height 0 with a run of 1 the profile goes (0, 0), (0.5, 0.5), (1, 0.5), (1.5,
            // 1), (2, 1).
            ps.push_back(s + f.stepRiser), ph.push_back(h);
            ps.push_back(s + run), ph.push_back(h);
        }
    }

    const Surface &sf = l.surfaces[f.surface];
    XMeshData &m = slots[f.slot];
    uint32_t top = MatIndex(m, TexturedMat(sf.floor));
    uint32_t side = MatIndex(m, TexturedMat(sf.wall));
    for (size_t i = 0; i + 1 < ps.size(); i++) {
        float s0 = ps[i], s1 = ps[i + 1], h0 = ph[i], h1 = ph[i + 1];
        float p[4][3], uv[4][2];
        place(s0, c0, h0, p[0]);
        place(s0, c1, h0, p[1]);
        place(s1, c1, h1, p[2]);
        place(s1, c0, h1, p[3]);
        // Taken from x and z as on level floors, so the pattern carries on from the floor onto the
        // flight.
        for (int k = 0; k < 4; k++)
            uv[k][0] = p[k][0] / 4, uv[k][1] = p[k][2] / 4;
        float ds = s1 - s0, dh = h1 - h0, n = std::sqrt(ds * ds + dh * dh);
        // The segment's direction turned a quarter, upward and back toward the foot: a tread gives
        // straight up, a 0.5 by 0.5 riser about 0.71 up and 0.71 back.
        float nrm[3] = {-dh * es[0] / n, ds / n, -dh * es[2] / n};
        AddFlatPoly(m, p, uv, 4, nrm, top);
        for (int sideIdx = 0; sideIdx < 2; sideIdx++) {
            if (!(sideIdx == 0 ? f.sideLow : f.sideHigh))
                continue;
            float c = sideIdx == 0 ? c0 : c1;
            float q[4][3], quv[4][2];
            // The side piece hangs from this profile segment down to base. Where the segment
            // starts at base height, the first and last corners coincide.
            place(s0, c, f.base, q[0]);
            place(s1, c, f.base, q[1]);
            place(s1, c, h1, q[2]);
            place(s0, c, h0, q[3]);
            int axis = alongZ ? 0 : 2;
            for (int k = 0; k < 4; k++)
                FaceUV(axis, q[k], quv[k]);
            float out[3] = {0, 0, 0};
            out[axis] = sideIdx == 0 ? -1.0f : 1.0f;
            AddFlatPoly(m, q, quv, 4, out, side);
        }
    }
}

} // namespace

void BuildLayoutMeshes(const Layout &l, XMeshData slots[3])
{
    BuildBlocks(l, slots);
    // Flights add to the meshes the blocks have begun, each in its own slot, which may differ from
    // that of the floors it joins.
    for (const Flight &f : l.flights)
        BuildFlight(l, f, slots);
}
