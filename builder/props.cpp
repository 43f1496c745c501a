// props.cpp -- door, boxes, block, candle stand and rope
#include "builder/props.h"

#include <cmath>

// An axis-aligned box; each face shows its texture `tiles` times across.
static void AddBoxFaces(XMeshData &m, float x0, float x1, float y0, float y1, float z0, float z1,
                        uint32_t mat, float tilesU, float tilesV)
{
    const float lo[3] = {x0, y0, z0}, hi[3] = {x1, y1, z1};
    for (int axis = 0; axis < 3; axis++)
        for (int side = 0; side < 2; side++) {
            int ua = axis == 0 ? 2 : 0, ub = axis == 1 ? 2 : 1;
            float p[4][3], uv[4][2];
            const float as[4] = {lo[ua], hi[ua], hi[ua], lo[ua]};
            const float bs[4] = {hi[ub], hi[ub], lo[ub], lo[ub]};
            const float us[4] = {0, tilesU, tilesU, 0}, vs[4] = {0, 0, tilesV, tilesV};
            for (int i = 0; i < 4; i++) {
                p[i][axis] = side ? hi[axis] : lo[axis];
                p[i][ua] = as[i];
                p[i][ub] = bs[i];
                uv[i][0] = us[i];
                uv[i][1] = vs[i];
            }
            float n[3] = {0, 0, 0};
            n[axis] = side ? 1.0f : -1.0f;
            AddFlatPoly(m, p, uv, 4, n, mat);
        }
}

void BuildDoor(XMeshData &m)
{
    // 12 wide, 8 high, 0.5 thick; texture once per 4 units.
    AddBoxFaces(m, -0.75f, 0.75f, 0, 1, -0.03125f, 0.03125f, MatIndex(m, TexturedMat("door")), 3,
                2);
}

void BuildFallBlock(XMeshData &m)
{
    AddBoxFaces(m, -0.3125f, 0.3125f, 0, 0.625f, -0.3125f, 0.3125f,
                MatIndex(m, TexturedMat("fall_block")), 1, 1);
}

void BuildWoodBox(XMeshData &m, bool burnt)
{
    AddBoxFaces(m, -0.25f, 0.25f, 0, 0.5f, -0.25f, 0.25f,
                MatIndex(m, TexturedMat(burnt ? "wood_box_burnt" : "wood_box")), 1, 1);
}

void BuildMetalBox(XMeshData &m)
{
    AddBoxFaces(m, -0.25f, 0.25f, 0, 0.5f, -0.25f, 0.25f, MatIndex(m, TexturedMat("metal_box")), 1,
                1);
}

// A surface of revolution about the y axis through the given (radius, height) rings,
// with smooth normals; the profile runs from the bottom up.
static void AddLathe(XMeshData &m, const float (*ring)[2], int rings, int sides, uint32_t mat,
                     float vScale)
{
    const float pi = 3.14159265f;
    for (int r = 0; r + 1 < rings; r++) {
        float r0 = ring[r][0], y0 = ring[r][1], r1 = ring[r + 1][0], y1 = ring[r + 1][1];
        // Profile normal: perpendicular to the segment, pointing outward.
        float dr = r1 - r0, dy = y1 - y0, len = std::sqrt(dr * dr + dy * dy);
        float pnr = dy / len, pny = -dr / len;
        for (int s = 0; s < sides; s++) {
            float a0 = 2 * pi * s / sides, a1 = 2 * pi * (s + 1) / sides;
            float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
            float u0 = (float)s / sides, u1 = (float)(s + 1) / sides;
            XVert a = {r0 * c0, y0, r0 * s0, pnr * c0, pny, pnr * s0, u0, y0 * vScale};
            XVert b = {r0 * c1, y0, r0 * s1, pnr * c1, pny, pnr * s1, u1, y0 * vScale};
            XVert c = {r1 * c1, y1, r1 * s1, pnr * c1, pny, pnr * s1, u1, y1 * vScale};
            XVert d = {r1 * c0, y1, r1 * s0, pnr * c0, pny, pnr * s0, u0, y1 * vScale};
            AddSmoothTri(m, a, b, c, mat);
            AddSmoothTri(m, a, c, d, mat);
        }
    }
}

void BuildCandleStand(XMeshData &m)
{
    // A foot, a turned shaft at least 1 wide all the way up, and a dish for the flame at 5.
    const float ring[][2] = {{0.0f, 0.0f},  {1.3f, 0.0f},  {1.3f, 0.25f}, {1.0f, 0.5f},
                             {0.6f, 0.7f},  {0.55f, 2.0f}, {0.75f, 2.3f}, {0.55f, 2.6f},
                             {0.55f, 4.2f}, {0.9f, 4.5f},  {1.1f, 4.9f},  {0.9f, 5.0f},
                             {0.0f, 5.0f}};
    AddLathe(m, ring, (int)(sizeof ring / sizeof ring[0]), 12,
             MatIndex(m, TexturedMat("candlestand")), 0.25f);
}

void BuildRope(XMeshData &m)
{
    const float ring[][2] = {{0.0f, 0.0f}, {0.4f, 0.0f}, {0.4f, 5.0f}, {0.0f, 5.0f}};
    // The rope is thin and far off where the player first sees the block: it glows a
    // little of its own, so it stands out against the dark timber.
    XMat rope = TexturedMat("rope");
    rope.er = 0.45f;
    rope.eg = 0.34f;
    rope.eb = 0.22f;
    AddLathe(m, ring, 4, 8, MatIndex(m, rope), 0.5f);
}
