// font.cpp -- reading DejaVu (and VL Gothic) with stb_truetype and drawing lines of text into masks
#include "builder/font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stb/stb_truetype.h>

// Reads font files into slots, draws their letters into coverage masks, and grows or blurs those
// masks. LoadFont must succeed for a slot before anything measures or draws with it, as the other
// functions check neither the slot nor its state. The font info points into the slot's bytes
// rather than copying them, so the two arrays belong together and the bytes must stay put while
// the font is in use. DilateMask and BlurMask leave their input alone and return a new mask.
static std::vector<unsigned char> fontData[FONT_SLOTS];
static stbtt_fontinfo fontInfo[FONT_SLOTS];

Mask NewMask(int width, int height)
{
    Mask m;
    m.width = width;
    m.height = height;
    // The cast makes the product a size_t, so a large mask cannot overflow int.
    m.v.assign((size_t)width * height, 0.0f);
    return m;
}

bool LoadFont(const char *fileName, int slot)
{
    std::string path = fileName[0] == '/' ? fileName : std::string(QM_FONT_DIR) + "/" + fileName;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) {
        std::fprintf(stderr, "qm_content: cannot open the font %s\n", path.c_str());
        return false;
    }
    std::vector<unsigned char> &data = fontData[slot];
    // Loading into a used slot replaces its font; if the load then fails, the old one is gone as
    // well.
    data.clear();
    unsigned char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        data.insert(data.end(), chunk, chunk + got);
    std::fclose(f);
    // An empty file skips the parser and fails like a bad one. Index 0 takes the first font of a
    // collection.
    int offset = data.empty() ? -1 : stbtt_GetFontOffsetForIndex(data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&fontInfo[slot], data.data(), offset)) {
        std::fprintf(stderr, "qm_content: %s is not a TrueType font\n", path.c_str());
        return false;
    }
    return true;
}

float TextAscent(int slot, float pixelHeight)
{
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&fontInfo[slot], &ascent, &descent, &gap);
    // The scale makes ascent minus descent equal pixelHeight. With an ascent of 1900 and a descent
    // of -500, a height of 24 gives a scale of 0.01 and returns 19.
    return ascent * stbtt_ScaleForPixelHeight(&fontInfo[slot], pixelHeight);
}

float TextWidth(int slot, const char *text, float pixelHeight)
{
    const stbtt_fontinfo *info = &fontInfo[slot];
    float scale = stbtt_ScaleForPixelHeight(info, pixelHeight);
    float x = 0.0f;
    // Each byte is taken as one code point, so the text must be plain ASCII; other letters go
    // through DrawGlyph.
    for (const char *c = text; *c; c++) {
        int advance, lsb;
        stbtt_GetCodepointHMetrics(info, *c, &advance, &lsb);
        x += advance * scale;
        // Kerning belongs to a pair, so the last letter adds none.
        if (c[1])
            x += stbtt_GetCodepointKernAdvance(info, c[0], c[1]) * scale;
    }
    return x;
}

// Adds one letter's coverage, pen at (x, baseline) with its fractions kept.
static void AddGlyph(Mask &mask, const stbtt_fontinfo *info, int codepoint, float scale, float x,
                     float baseline, std::vector<unsigned char> &glyph)
{
    // floor rather than a cast, so a pen left of the mask also splits properly: -0.25 becomes
    // pixel -1 and fraction 0.75. The fraction goes to the rasteriser, which keeps spacing even at
    // small sizes.
    int by = (int)std::floor(baseline), bx = (int)std::floor(x);
    float fy = baseline - by, fx = x - bx;
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBoxSubpixel(info, codepoint, scale, scale, fx, fy, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    // A space has no pixels; the caller still moves the pen past it.
    if (w <= 0 || h <= 0)
        return;
    glyph.assign((size_t)w * h, 0);
    stbtt_MakeCodepointBitmapSubpixel(info, glyph.data(), w, h, w, scale, scale, fx, fy, codepoint);
    for (int gy = 0; gy < h; gy++)
        for (int gx = 0; gx < w; gx++) {
            int px = bx + x0 + gx, py = by + y0 + gy;
            if (px < 0 || py < 0 || px >= mask.width || py >= mask.height)
                continue;
            float &dst = mask.v[(size_t)py * mask.width + px];
            // Coverage adds up where letters touch and stops at 1: 0.7 and 0.5 give 1.
            dst = std::fmin(1.0f, dst + glyph[(size_t)gy * w + gx] / 255.0f);
        }
}

void DrawText(Mask &mask, int slot, const char *text, float pixelHeight, float x, float baseline,
              float letterSpacing)
{
    const stbtt_fontinfo *info = &fontInfo[slot];
    float scale = stbtt_ScaleForPixelHeight(info, pixelHeight);
    std::vector<unsigned char> glyph;
    for (const char *c = text; *c; c++) {
        AddGlyph(mask, info, *c, scale, x, baseline, glyph);
        int advance, lsb;
        stbtt_GetCodepointHMetrics(info, *c, &advance, &lsb);
        // Spacing follows every letter, the last included, and TextWidth does not count it: five
        // letters at 2 pixels look 8 wider than TextWidth says.
        x += advance * scale + letterSpacing;
        if (c[1])
            x += stbtt_GetCodepointKernAdvance(info, c[0], c[1]) * scale;
    }
}

float GlyphAdvance(int slot, int codepoint, float pixelHeight)
{
    int advance, lsb;
    stbtt_GetCodepointHMetrics(&fontInfo[slot], codepoint, &advance, &lsb);
    return advance * stbtt_ScaleForPixelHeight(&fontInfo[slot], pixelHeight);
}

bool HasGlyph(int slot, int codepoint)
{
    // Index 0 is the font's "missing" glyph.
    return stbtt_FindGlyphIndex(&fontInfo[slot], codepoint) != 0;
}

void DrawGlyph(Mask &mask, int slot, int codepoint, float pixelHeight, float x, float baseline)
{
    std::vector<unsigned char> glyph;
    const stbtt_fontinfo *info = &fontInfo[slot];
    AddGlyph(mask, info, codepoint, stbtt_ScaleForPixelHeight(info, pixelHeight), x, baseline,
             glyph);
}

// The box holding every covered pixel, grown by pad and clipped to the mask.
static void CoveredBox(const Mask &m, int pad, int *x0, int *y0, int *x1, int *y1)
{
    *x0 = m.width, *y0 = m.height, *x1 = -1, *y1 = -1;
    // With nothing covered the bounds stay crossed, and the callers' loops do not run unless the
    // mask is narrower and lower than twice the pad; then they only write zeros.
    for (int y = 0; y < m.height; y++)
        for (int x = 0; x < m.width; x++)
            if (m.v[(size_t)y * m.width + x] > 0.0f) {
                *x0 = std::min(*x0, x), *x1 = std::max(*x1, x);
                *y0 = std::min(*y0, y), *y1 = std::max(*y1, y);
            }
    *x0 = std::max(0, *x0 - pad), *y0 = std::max(0, *y0 - pad);
    *x1 = std::min(m.width - 1, *x1 + pad), *y1 = std::min(m.height - 1, *y1 + pad);
}

Mask DilateMask(const Mask &m, float radius)
{
    Mask out = NewMask(m.width, m.height);
    int r = (int)std::ceil(radius);
    struct Tap {
        int dx, dy;
        float weight;
    };
    std::vector<Tap> taps;
    for (int dy = -r; dy <= r; dy++)
        for (int dx = -r; dx <= r; dx++) {
            float d = std::sqrt((float)(dx * dx + dy * dy));
            // Full weight up to radius - 0.5, fading to none at radius + 0.5, for a smooth rim. At
            // radius 2, a distance of 1 weighs 1 and a distance of 2 weighs 0.5.
            float weight = std::fmin(1.0f, std::fmax(0.0f, radius + 0.5f - d));
            if (weight > 0.0f)
                taps.push_back({dx, dy, weight});
        }
    int x0, y0, x1, y1;
    CoveredBox(m, r + 1, &x0, &y0, &x1, &y1);
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            float best = 0.0f;
            // The strongest tap wins instead of a sum, so solid areas stay at 1 and soft edges
            // stay soft.
            for (const Tap &t : taps) {
                float v = m.Get(x + t.dx, y + t.dy) * t.weight;
                if (v > best)
                    best = v;
            }
            out.v[(size_t)y * m.width + x] = best;
        }
    return out;
}

Mask BlurMask(const Mask &m, int radius)
{
    // two box passes each way approximate a soft gaussian
    Mask a = m, b = NewMask(m.width, m.height);
    int x0, y0, x1, y1;
    // Two passes spread coverage by 2 * radius at most, so everything outside this box stays 0.
    CoveredBox(m, 2 * radius + 1, &x0, &y0, &x1, &y1);
    for (int pass = 0; pass < 2; pass++) {
        // Rows go from a to b and columns back from b to a, so each step reads finished values and
        // the result ends in a. At radius 1 a lone pixel of 1 keeps 1/9 after both passes.
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) {
                float s = 0.0f;
                for (int k = -radius; k <= radius; k++)
                    s += a.Get(x + k, y);
                // Divided by the full window even at the border, where Get returns 0 outside, so
                // coverage fades toward the mask's edge.
                b.v[(size_t)y * m.width + x] = s / (2 * radius + 1);
            }
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) {
                float s = 0.0f;
                for (int k = -radius; k <= radius; k++)
                    s += b.Get(x, y + k);
                a.v[(size_t)y * m.width + x] = s / (2 * radius + 1);
            }
    }
    return a;
}
