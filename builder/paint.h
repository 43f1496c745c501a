// paint.h -- tiling noise, relief shading and anti-aliased shapes for the builder's pictures
#pragma once

#include <cstdint>
#include <vector>

#include "builder/image.h"

inline float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
inline float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}
float SmoothStep(float e0, float e1, float x);
// x modulo m into 0..m, also for negative x
float WrapF(float x, float m);
int WrapI(int x, int m);

// Value noise on a lattice of period x period cells over the unit square, so it tiles at
// u, v = 1. Result 0..1.
float TileNoise(float u, float v, int period, uint32_t seed);
// The same with its own period along each axis (grain, brushed metal).
float TileNoiseXY(float u, float v, int periodX, int periodY, uint32_t seed);
float TileFbmXY(float u, float v, int periodX, int periodY, int octaves, uint32_t seed);
// Sum of octaves: periods basePeriod, 2 basePeriod, ... each half as strong. Result 0..1.
float TileFbm(float u, float v, int basePeriod, int octaves, uint32_t seed);
// Distances to the nearest and second nearest of one jittered point per cell (cells x cells
// over the unit square, tiling), in cell units; id names the nearest cell.
void TileCells(float u, float v, int cells, uint32_t seed, float *f1, float *f2, uint32_t *id);

// A height field and an albedo of the same size, lit from the upper left; a flat area keeps
// its albedo, slopes facing the light get brighter. The field wraps, so the result tiles.
struct Relief {
    int size = 0;
    std::vector<float> height;
    std::vector<Color> albedo;
};
Relief NewRelief(int size);
Image ShadeRelief(const Relief &r, float strength);

// Blocks laid in rows (stones, bricks, planks); cuts are the x where a block of the row
// starts, wrapping at the texture's width.
struct BlockRow {
    int y0, height;
    std::vector<int> cuts;
};
struct BlockHit {
    uint32_t id;  // distinct per block
    float edge;   // distance in pixels to the block's border
    float lx, ly; // position inside the block, pixels from its top-left
    float w, h;   // the block's size
};
BlockHit FindBlock(const std::vector<BlockRow> &rows, int size, float x, float y);
// Rows of the given heights (summing to size) with random block widths from minW to maxW.
std::vector<BlockRow> RandomRows(int size, const std::vector<int> &heights, int minW, int maxW,
                                 uint32_t seed);

// Anti-aliased filling: coverage of a pixel from a signed distance in pixels.
inline float Coverage(float d)
{
    return Clamp01(0.5f - d);
}
float EllipseDistance(float x, float y, float cx, float cy, float rx, float ry, float angle);
void FillEllipse(Image &img, float cx, float cy, float rx, float ry, float angle, Color c,
                 float alpha = 1.0f);
void FillCircle(Image &img, float cx, float cy, float r, Color c, float alpha = 1.0f);
// A round-capped line
void StrokeLine(Image &img, float x0, float y0, float x1, float y1, float width, Color c,
                float alpha = 1.0f);
float SegmentDistance(float px, float py, float x0, float y0, float x1, float y1);
