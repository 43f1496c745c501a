// paint.cpp -- tiling noise, relief shading and anti-aliased shapes
#include "builder/paint.h"

#include <algorithm>
#include <cmath>

#include "builder/rng.h"

// Rises from 0 at e0 to 1 at e1 with zero slope at both ends; e0 and e1 must differ. SmoothStep(2,
// 4, 2.5) gives t = 0.25 and returns 0.15625. With e0 above e1 the ramp runs downward.
float SmoothStep(float e0, float e1, float x)
{
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

float WrapF(float x, float m)
{
    float r = std::fmod(x, m);
    // fmod keeps the sign of x, so a negative remainder is lifted by one period: -1 with m = 256
    // becomes 255. m must be positive.
    return r < 0.0f ? r + m : r;
}

int WrapI(int x, int m)
{
    int r = x % m;
    return r < 0 ? r + m : r;
}

float TileNoiseXY(float u, float v, int periodX, int periodY, uint32_t seed)
{
    float x = (u - std::floor(u)) * periodX, y = (v - std::floor(v)) * periodY;
    int x0 = (int)x, y0 = (int)y;
    // The fractions are taken before x0 and y0 are wrapped below; afterwards they would be off by
    // a whole period.
    float fx = x - x0, fy = y - y0;
    // rounding can land exactly on the period
    if (x0 >= periodX)
        x0 -= periodX;
    if (y0 >= periodY)
        y0 -= periodY;
    int x1 = x0 + 1 == periodX ? 0 : x0 + 1, y1 = y0 + 1 == periodY ? 0 : y0 + 1;
    // quintic fade keeps the gradient continuous across cells
    float sx = fx * fx * fx * (fx * (fx * 6 - 15) + 10);
    float sy = fy * fy * fy * (fy * (fy * 6 - 15) + 10);
    uint32_t r0 = HashInt((uint32_t)y0 + seed * 19349663U);
    uint32_t r1 = HashInt((uint32_t)y1 + seed * 19349663U);
    // The upper 24 bits of a hash fit a float exactly, so the corner values run from 0 to just
    // below 1.
    const float k = 1.0f / 16777216.0f;
    float a = (HashInt((uint32_t)x0 * 73856093U ^ r0) >> 8) * k;
    float b = (HashInt((uint32_t)x1 * 73856093U ^ r0) >> 8) * k;
    float c = (HashInt((uint32_t)x0 * 73856093U ^ r1) >> 8) * k;
    float d = (HashInt((uint32_t)x1 * 73856093U ^ r1) >> 8) * k;
    return Lerp(Lerp(a, b, sx), Lerp(c, d, sx), sy);
}

float TileNoise(float u, float v, int period, uint32_t seed)
{
    return TileNoiseXY(u, v, period, period, seed);
}

float TileFbmXY(float u, float v, int periodX, int periodY, int octaves, uint32_t seed)
{
    float sum = 0.0f, weight = 1.0f, total = 0.0f;
    for (int o = 0; o < octaves; o++) {
        // Doubling the period keeps it a whole number, so each octave still tiles. Three octaves
        // from period 4 use 4, 8 and 16 with weights 1, 0.5 and 0.25, and the sum is divided by
        // 1.75. The seed shifts so that octaves don't share lattice values.
        sum += weight * TileNoiseXY(u, v, periodX << o, periodY << o, seed + (uint32_t)o * 101U);
        total += weight;
        weight *= 0.5f;
    }
    return sum / total;
}

float TileFbm(float u, float v, int basePeriod, int octaves, uint32_t seed)
{
    return TileFbmXY(u, v, basePeriod, basePeriod, octaves, seed);
}

void TileCells(float u, float v, int cells, uint32_t seed, float *f1, float *f2, uint32_t *id)
{
    float x = WrapF(u, 1.0f) * cells, y = WrapF(v, 1.0f) * cells;
    int ix = (int)std::floor(x), iy = (int)std::floor(y);
    float best = 1e9f, second = 1e9f;
    uint32_t bestId = 0;
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) {
            int cx = ix + dx, cy = iy + dy;
            // Only the hash uses the wrapped cell; the point keeps the unwrapped cx and cy. With 8
            // cells, cell -1 gets the jitter and id of cell 7 but is measured just left of cell 0,
            // so distances and ids carry on across the seam.
            uint32_t h = HashInt((uint32_t)WrapI(cx, cells) * 92837111U ^
                                 HashInt((uint32_t)WrapI(cy, cells) + seed));
            // The low half of the hash places x and the high half y, both between 0.15 and 0.85 of
            // the cell, which keeps points of neighbouring cells apart.
            float px = cx + 0.15f + 0.7f * ((h & 0xFFFF) / 65536.0f);
            float py = cy + 0.15f + 0.7f * ((h >> 16) / 65536.0f);
            float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
            if (d < best) {
                // The former nearest point becomes the second nearest, so this must happen before
                // best is overwritten.
                second = best;
                best = d;
                bestId = h;
            } else if (d < second) {
                second = d;
            }
        }
    *f1 = best;
    *f2 = second;
    *id = bestId;
}

Relief NewRelief(int size)
{
    Relief r;
    r.size = size;
    r.height.assign((size_t)size * size, 0.0f);
    r.albedo.assign((size_t)size * size, Color{0.5f, 0.5f, 0.5f});
    return r;
}

Image ShadeRelief(const Relief &r, float strength)
{
    const int n = r.size;
    Image img = NewImage(n, n, {0, 0, 0});
    // light from the upper left, fairly high
    const float lx = -0.45f, ly = -0.55f, lz = 0.70f;
    const float ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            float hl = r.height[(size_t)y * n + WrapI(x - 1, n)];
            float hr = r.height[(size_t)y * n + WrapI(x + 1, n)];
            float hu = r.height[(size_t)WrapI(y - 1, n) * n + x];
            float hd = r.height[(size_t)WrapI(y + 1, n) * n + x];
            // The normal leans away from rising ground. Height growing to the right makes nx
            // negative, towards the light, so that slope brightens.
            float nx = (hl - hr) * strength, ny = (hu - hd) * strength, nz = 1.0f;
            float nl = std::sqrt(nx * nx + ny * ny + nz * nz);
            float dot = (nx * lx + ny * ly + nz * lz) / (nl * ll);
            // Flat ground has dot equal to lz / ll, so its shade is exactly 1 whatever the
            // strength.
            float shade = 1.0f + 1.1f * (dot - lz / ll);
            if (shade < 0.25f)
                shade = 0.25f;
            Color c = r.albedo[(size_t)y * n + x] * shade;
            SetPixel(img, x, y, {Clamp01(c.r), Clamp01(c.g), Clamp01(c.b)});
        }
    return img;
}

// Expects at least one row, at least one cut in each row, and cuts in ascending order, as
// RandomRows leaves them.
BlockHit FindBlock(const std::vector<BlockRow> &rows, int size, float x, float y)
{
    x = WrapF(x, (float)size);
    y = WrapF(y, (float)size);
    size_t ri = 0;
    for (size_t i = 0; i < rows.size(); i++)
        if (y >= rows[i].y0 && y < rows[i].y0 + rows[i].height)
            ri = i;
    const BlockRow &row = rows[ri];
    int n = (int)row.cuts.size();
    // the block whose start is the last cut at or before x, wrapping round
    int k = -1;
    for (int i = 0; i < n; i++)
        if (row.cuts[i] <= x)
            k = i;
    float start, end;
    if (k < 0) {
        // Left of the first cut lies the tail of the last block. With size 256 and cuts 30, 100,
        // 200, x = 10 gives start -56 and end 30; x = 220 gives 200 and 286. Both report block 2,
        // 86 wide, so the id matches across the seam.
        k = n - 1;
        start = (float)(row.cuts[n - 1] - size);
        end = (float)row.cuts[0];
    } else {
        start = (float)row.cuts[k];
        end = (float)(k + 1 < n ? row.cuts[k + 1] : row.cuts[0] + size);
    }
    BlockHit hit;
    hit.id = HashInt((uint32_t)ri * 7919U + (uint32_t)k * 104729U + 17U);
    hit.lx = x - start;
    hit.ly = y - row.y0;
    hit.w = end - start;
    hit.h = (float)row.height;
    float ex = std::fmin(hit.lx, hit.w - hit.lx), ey = std::fmin(hit.ly, hit.h - hit.ly);
    hit.edge = std::fmin(ex, ey);
    return hit;
}

std::vector<BlockRow> RandomRows(int size, const std::vector<int> &heights, int minW, int maxW,
                                 uint32_t seed)
{
    std::vector<BlockRow> rows;
    uint32_t s = seed;
    int y = 0;
    for (int h : heights) {
        BlockRow row;
        row.y0 = y;
        row.height = h;
        y += h;
        // One random state runs through all the rows, so their joints differ while the same seed
        // repeats the whole layout.
        int x = RandomInt(s, 0, maxW);
        int first = x;
        while (true) {
            row.cuts.push_back(x % size);
            int w = RandomInt(s, minW, maxW + 1);
            // the last block closes the row back to the first cut, at least minW wide
            if (x + w > first + size - minW)
                break;
            x += w;
        }
        // Starts past the right edge were wrapped to small values, and FindBlock needs them in
        // order.
        std::sort(row.cuts.begin(), row.cuts.end());
        rows.push_back(row);
    }
    return rows;
}

float EllipseDistance(float x, float y, float cx, float cy, float rx, float ry, float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    float dx = x - cx, dy = y - cy;
    // Turns the offset into the ellipse's own axes and scales by the radii, so k is 1 on the
    // outline. Both radii must be nonzero. The result is exact for a circle.
    float ux = (dx * c + dy * s) / rx, uy = (-dx * s + dy * c) / ry;
    float k = std::sqrt(ux * ux + uy * uy);
    // scaled radial distance: good enough for the edge band we anti-alias
    return (k - 1.0f) * std::fmin(rx, ry);
}

void FillEllipse(Image &img, float cx, float cy, float rx, float ry, float angle, Color c,
                 float alpha)
{
    // The larger radius covers every angle of the ellipse.
    float r = std::fmax(rx, ry) + 2.0f;
    for (int y = (int)std::floor(cy - r); y <= (int)std::ceil(cy + r); y++)
        for (int x = (int)std::floor(cx - r); x <= (int)std::ceil(cx + r); x++) {
            float d = EllipseDistance(x + 0.5f, y + 0.5f, cx, cy, rx, ry, angle);
            BlendPixel(img, x, y, c, alpha * Coverage(d));
        }
}

void FillCircle(Image &img, float cx, float cy, float r, Color c, float alpha)
{
    FillEllipse(img, cx, cy, r, r, 0.0f, c, alpha);
}

float SegmentDistance(float px, float py, float x0, float y0, float x1, float y1)
{
    float dx = x1 - x0, dy = y1 - y0;
    float len2 = dx * dx + dy * dy;
    // Clamping t measures points beyond an end to that end, which gives StrokeLine its round caps.
    // For (0, 0) to (10, 0), the point (13, 4) is 5 away. A segment of no length acts as a point.
    float t = len2 > 0.0f ? Clamp01(((px - x0) * dx + (py - y0) * dy) / len2) : 0.0f;
    float ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

void StrokeLine(Image &img, float x0, float y0, float x1, float y1, float width, Color c,
                float alpha)
{
    float h = width * 0.5f + 2.0f;
    for (int y = (int)std::floor(std::fmin(y0, y1) - h); y <= (int)std::ceil(std::fmax(y0, y1) + h);
         y++)
        for (int x = (int)std::floor(std::fmin(x0, x1) - h);
             x <= (int)std::ceil(std::fmax(x0, x1) + h); x++) {
            // Taking off half the width turns the distance from the centre line into a signed
            // distance from the stroke's edge, as Coverage expects.
            float d = SegmentDistance(x + 0.5f, y + 0.5f, x0, y0, x1, y1) - width * 0.5f;
            BlendPixel(img, x, y, c, alpha * Coverage(d));
        }
}
