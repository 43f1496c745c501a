// picture_scale.h -- the game's 640 x 480 picture scaled on the CPU to a screen's size
//
// Each screen pixel takes the picture's pixels under it in proportion to how much of it
// each covers. At a whole multiple that is the nearest pixel, exactly; at any other size
// every picture pixel still comes out the same width (give or take one blended screen
// pixel at its edge), so edges stay sharp and nothing shimmers as the flames move, where
// the nearest pixel alone would make some pixels a screen pixel wider than others.
#pragma once

#include <cstdint>
#include <vector>

struct PictureRect {
    int x, y, w, h; // rows counted from the top
};

// For each screen column (or row): the picture pixel it mostly shows and the one before,
// and how much of the first it takes, in 256ths.
struct ScaleAxis {
    std::vector<int> index, before;
    std::vector<uint16_t> weight;
};

struct PictureScaler {
    int srcW = 0, srcH = 0, dstW = 0, dstH = 0;
    ScaleAxis cols, rows;
    // Picture rows scaled across, by the picture row they hold (-1: none yet).
    std::vector<uint32_t> across[2];
    int acrossRow[2] = {-1, -1};
};

// Makes the tables for a src picture shown as dst; nothing to do when they are unchanged.
void ScalerSetUp(PictureScaler *s, int srcW, int srcH, int dstW, int dstH);

// Scales the picture (32-bit pixels, stride in pixels, rows bottom first as OpenGL reads
// them back when bottomUp) into part of dst (dstStride in pixels, top row first; part in
// dst's own coordinates).
void ScalePicture(PictureScaler *s, const uint32_t *src, int srcStride, bool bottomUp,
                  uint32_t *dst, int dstStride, PictureRect part);

// The part of dst that shows a part of the picture (top-first rows in both).
PictureRect ScaledPart(const PictureScaler &s, PictureRect srcPart);
