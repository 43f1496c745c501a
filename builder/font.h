// font.h -- letters from the DejaVu fonts, rendered with stb_truetype into coverage masks
#pragma once

#include <string>
#include <vector>

// A coverage mask, 0..1 per pixel, rows top to bottom.
struct Mask {
    int width = 0, height = 0;
    std::vector<float> v;
    float Get(int x, int y) const
    {
        return (x < 0 || y < 0 || x >= width || y >= height) ? 0.0f : v[(size_t)y * width + x];
    }
};
Mask NewMask(int width, int height);

// Loads a font file from the font folder (or a whole path); false (with a message) when it
// cannot be read.
bool LoadFont(const char *fileName, int slot);
// Width in pixels of a line of text at a pixel height (ascent to descent).
float TextWidth(int slot, const char *text, float pixelHeight);
// Ascent above the baseline in pixels at that pixel height.
float TextAscent(int slot, float pixelHeight);
// Adds the letters into the mask, baseline at y; letterSpacing in pixels between glyphs.
void DrawText(Mask &mask, int slot, const char *text, float pixelHeight, float x, float baseline,
              float letterSpacing = 0.0f);
// One letter by its code point, pen at (x, baseline); its advance in pixels, and whether
// the font has it.
float GlyphAdvance(int slot, int codepoint, float pixelHeight);
bool HasGlyph(int slot, int codepoint);
void DrawGlyph(Mask &mask, int slot, int codepoint, float pixelHeight, float x, float baseline);
// Coverage grown by a disc of the radius (an outline around the letters).
Mask DilateMask(const Mask &m, float radius);
Mask BlurMask(const Mask &m, int radius);

enum { FONT_SERIF_BOLD, FONT_SANS_BOLD, FONT_SERIF_ITALIC, FONT_JAPANESE, FONT_SLOTS };
