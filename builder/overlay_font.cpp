// overlay_font.cpp -- the letters and icons the game sets its own screens in
//
// Texture/font.png holds every letter of two faces, light with a dark outline so they
// read over any picture, and the HUD's icons; Texture/font.txt says where each lies and
// how far the pen moves after it. The game composes its texts from these at start-up.
// The letters are those of the game's texts: printable ASCII, and every other letter of
// its text table (game/overlay/lang.cpp, read here), which VL Gothic gives where DejaVu
// has none (the Japanese ones). Only those: the picture stays small.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "builder/font.h"
#include "builder/image.h"
#include "builder/media.h"
#include "builder/paint.h"

namespace {

const int kAtlasW = 512, kMaxAtlasH = 2048;

struct Face {
    int slot;          // the DejaVu font
    float size;        // pixel height, ascent to descent
    float otherSize;   // the same for the letters from VL Gothic, whose em fills less
    float outline;     // radius of the dark edge
    Color top, bottom; // the fill, from the top of the letters to the baseline
};

const Face kFaces[] = {
    {FONT_SANS_BOLD, 16.0f, 17.0f, 1.6f, Hex(0xffffff), Hex(0xffffff)},  // body; tinted
    {FONT_SERIF_BOLD, 30.0f, 28.0f, 2.5f, Hex(0xfff4c8), Hex(0xf0a040)}, // headings, gold
};

// The code points of a UTF-8 text beyond ASCII, added to the set once each.
void AddLetters(const std::string &text, size_t from, size_t to, std::vector<int> *set)
{
    for (size_t i = from; i < to;) {
        unsigned char c = (unsigned char)text[i];
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        int cp = len == 1 ? c : c & (0x7F >> len);
        for (int k = 1; k < len && i + k < to; k++)
            cp = cp << 6 | ((unsigned char)text[i + k] & 0x3F);
        i += len;
        if (cp >= 0x80 && std::find(set->begin(), set->end(), cp) == set->end())
            set->push_back(cp);
    }
}

// Printable ASCII and the signs the game shows beside its texts (the key arrows, the
// minus, the splits' plus-minus), then every letter of the text table: all of them in the body face, those of
// the rows set in the heading face in that one too.
bool Codepoints(int face, std::vector<int> *cps)
{
    cps->clear();
    for (int c = 32; c < 127; c++)
        cps->push_back(c);
    for (int c : {0x00B1, 0x00B7, 0x2014, 0x2190, 0x2191, 0x2192, 0x2193, 0x2212})
        cps->push_back(c);
    FILE *f = std::fopen(QM_TEXTS_FILE, "rb");
    if (!f) {
        std::fprintf(stderr, "qm_content: cannot read the game's texts %s\n", QM_TEXTS_FILE);
        return false;
    }
    std::string text;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    std::fclose(f);
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        bool heading = text.substr(at, end - at).find("FACE_HEADING") != std::string::npos;
        if (face == 0 || heading)
            AddLetters(text, at, end, cps);
        at = end + 1;
    }
    return true;
}

// Shelf packing, row by row.
struct Packer {
    int x = 1, y = 1, rowHeight = 0;
    bool Place(int w, int h, int *px, int *py)
    {
        if (x + w + 1 > kAtlasW) {
            x = 1;
            y += rowHeight + 1;
            rowHeight = 0;
        }
        if (y + h + 1 > kMaxAtlasH || w + 2 > kAtlasW)
            return false;
        *px = x;
        *py = y;
        x += w + 1;
        if (h > rowHeight)
            rowHeight = h;
        return true;
    }
};

// Copies a cell of fill and edge coverage into the atlas, edge dark, fill graded.
void PutCell(Image &atlas, int ax, int ay, const Mask &fill, const Mask &edge, Color top,
             Color bottom, float gradeFrom, float gradeTo)
{
    for (int y = 0; y < fill.height; y++)
        for (int x = 0; x < fill.width; x++) {
            float o = edge.Get(x, y), f = fill.Get(x, y);
            if (o <= 0.0f)
                continue;
            Color face = Mix(top, bottom, Clamp01((y - gradeFrom) / (gradeTo - gradeFrom)));
            Color c = Mix(Hex(0x0c0804), face, f / o);
            SetPixel(atlas, ax + x, ay + y, c, o);
        }
}

// The HUD's candle, 26 x 40, burning or out: a cream stick in a bronze dish, its flame
// with a glow, or a grey stick with a cold wick.
void Candle(Image &icon, bool lit)
{
    Color wax = lit ? Hex(0xf6ead0) : Hex(0x8c8880);
    Color waxShade = lit ? Hex(0xc8b48c) : Hex(0x5c5a56);
    if (lit) {
        // glow first, under everything
        for (int y = 0; y < icon.height; y++)
            for (int x = 0; x < icon.width; x++) {
                float d = std::hypot(x + 0.5f - 13.0f, y + 0.5f - 9.0f);
                BlendPixel(icon, x, y, Hex(0xff9a30), 0.45f * Clamp01(1.0f - d / 12.0f));
            }
    }
    for (int y = 15; y < 36; y++)
        for (int x = 8; x < 18; x++) {
            float t = (x + 0.5f - 8.0f) / 10.0f; // round: lit from the left
            BlendPixel(icon, x, y, Mix(wax, waxShade, SmoothStep(0.3f, 1.0f, t)), 1.0f);
        }
    FillEllipse(icon, 13.0f, 35.5f, 11.0f, 2.6f, 0.0f, lit ? Hex(0xb07a34) : Hex(0x6a5a44));
    StrokeLine(icon, 13.0f, 11.5f, 13.0f, 15.0f, 1.4f, Hex(0x2a2018));
    if (lit) {
        FillEllipse(icon, 13.0f, 8.0f, 4.2f, 6.5f, 0.0f, Hex(0xff8a1c));
        FillEllipse(icon, 13.0f, 9.5f, 2.3f, 4.0f, 0.0f, Hex(0xfff0a0));
    }
}

// The hint compass's needle, 28 x 28, pointing up: a warm tip, a pale tail, a dark rim.
void Needle(Image &icon)
{
    for (int y = 0; y < icon.height; y++)
        for (int x = 0; x < icon.width; x++) {
            float px = x + 0.5f - 14.0f, py = y + 0.5f - 14.0f;
            // A diamond 6 wide and 26 tall: its half width at this height.
            float half = 5.0f * (1.0f - std::fabs(py) / 13.0f);
            float d = std::fabs(px) - half; // < 0 inside
            float cover = Clamp01(0.5f - d) * (std::fabs(py) < 13.0f ? 1.0f : 0.0f);
            if (cover <= 0.0f)
                continue;
            Color c =
                py < 0 ? Mix(Hex(0xffd070), Hex(0xff5a1e), Clamp01(-py / 12.0f)) : Hex(0xd8d0c0);
            SetPixel(icon, x, y, c, cover);
        }
}

bool WriteText(const std::string &path, const std::string &text)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "qm_content: cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "qm_content: cannot write %s\n", path.c_str());
    return ok;
}

} // namespace

bool BuildOverlayFont(const std::string &dir)
{
    if (!LoadFont(QM_JAPANESE_FONT, FONT_JAPANESE))
        return false;
    Image atlas = NewImage(kAtlasW, kMaxAtlasH, {0, 0, 0}, 0.0f);
    Packer pack;
    std::string metrics = "# font.txt -- where each letter and icon of font.png lies\n"
                          "# face N line HEIGHT ascent PIXELS\n"
                          "# glyph FACE CODEPOINT X Y W H LEFT TOP ADVANCE (1/64 pixel)\n"
                          "# icon NAME X Y W H\n";
    std::string glyphs;
    char line[160];
    for (int fi = 0; fi < (int)(sizeof kFaces / sizeof kFaces[0]); fi++) {
        const Face &face = kFaces[fi];
        int ascent = (int)std::lround(TextAscent(face.slot, face.size));
        int lineHeight = (int)std::lround(face.size * 1.3f);
        std::snprintf(line, sizeof line, "face %d line %d ascent %d\n", fi, lineHeight, ascent);
        glyphs += line;
        int pad = (int)std::ceil(face.outline) + 1;
        int cellW = (int)std::ceil(face.size * 1.6f) + 2 * pad;
        int cellH = (int)std::ceil(face.size * 1.5f) + 2 * pad;
        int base = pad + ascent + 1; // baseline inside the cell
        std::vector<int> cps;
        if (!Codepoints(fi, &cps))
            return false;
        for (int cp : cps) {
            int slot = face.slot;
            float size = face.size;
            if (!HasGlyph(slot, cp) && cp != ' ') {
                slot = FONT_JAPANESE;
                size = face.otherSize;
            }
            if (!HasGlyph(slot, cp) && cp != ' ') {
                std::fprintf(stderr, "qm_content: no font has the letter U+%04X\n", cp);
                return false;
            }
            int advance64 = (int)std::lround(GlyphAdvance(slot, cp, size) * 64.0f);
            Mask fill = NewMask(cellW, cellH);
            DrawGlyph(fill, slot, cp, size, (float)pad, (float)base);
            Mask edge = DilateMask(fill, face.outline);
            // The covered part only.
            int x0 = cellW, y0 = cellH, x1 = -1, y1 = -1;
            for (int y = 0; y < cellH; y++)
                for (int x = 0; x < cellW; x++)
                    if (edge.Get(x, y) > 0.0f) {
                        x0 = std::min(x0, x), x1 = std::max(x1, x);
                        y0 = std::min(y0, y), y1 = std::max(y1, y);
                    }
            int w = x1 >= x0 ? x1 - x0 + 1 : 0, h = y1 >= y0 ? y1 - y0 + 1 : 0;
            int ax = 0, ay = 0;
            if (w > 0 && !pack.Place(w, h, &ax, &ay)) {
                std::fprintf(stderr, "qm_content: the letters do not fit in font.png\n");
                return false;
            }
            if (w > 0) {
                Mask f = NewMask(w, h), e = NewMask(w, h);
                for (int y = 0; y < h; y++)
                    for (int x = 0; x < w; x++) {
                        f.v[(size_t)y * w + x] = fill.Get(x0 + x, y0 + y);
                        e.v[(size_t)y * w + x] = edge.Get(x0 + x, y0 + y);
                    }
                float capTop = (float)(base - ascent - y0);
                PutCell(atlas, ax, ay, f, e, face.top, face.bottom, capTop + ascent * 0.2f,
                        (float)(base - y0));
            }
            if (w == 0)
                x0 = pad, y0 = base; // nothing to draw: a space
            std::snprintf(line, sizeof line, "glyph %d %d %d %d %d %d %d %d %d\n", fi, cp, ax, ay,
                          w, h, x0 - pad, y0 - base, advance64);
            glyphs += line;
        }
        pack.x = kAtlasW; // the next face starts on a row of its own
    }

    struct IconDef {
        const char *name;
        int w, h;
        int kind; // 0 candle lit, 1 candle out, 2 white, 3 the compass needle
    };
    const IconDef icons[] = {{"candle_lit", 26, 40, 0},
                             {"candle_out", 26, 40, 1},
                             {"white", 8, 8, 2},
                             {"compass", 28, 28, 3}};
    for (const IconDef &d : icons) {
        int ax, ay;
        if (!pack.Place(d.w, d.h, &ax, &ay)) {
            std::fprintf(stderr, "qm_content: the icons do not fit in font.png\n");
            return false;
        }
        Image icon = NewImage(d.w, d.h, {0, 0, 0}, d.kind == 2 ? 1.0f : 0.0f);
        if (d.kind == 2) {
            icon = NewImage(d.w, d.h, {1, 1, 1}, 1.0f);
        } else {
            if (d.kind == 3)
                Needle(icon);
            else
                Candle(icon, d.kind == 0);
            // A dark rim, as the letters have.
            Mask cover = NewMask(d.w, d.h);
            for (int y = 0; y < d.h; y++)
                for (int x = 0; x < d.w; x++)
                    cover.v[(size_t)y * d.w + x] = icon.At(x, y)[3] > 0.6f ? 1.0f : 0.0f;
            Mask rim = DilateMask(cover, 1.2f);
            for (int y = 0; y < d.h; y++)
                for (int x = 0; x < d.w; x++) {
                    float *p = icon.At(x, y);
                    float a = p[3], r = rim.Get(x, y) * 0.85f;
                    if (r > a) { // the rim shows where the icon is thin
                        Color c = Mix(Hex(0x0c0804), {p[0], p[1], p[2]}, a / r);
                        SetPixel(icon, x, y, c, r);
                    }
                }
        }
        for (int y = 0; y < d.h; y++)
            for (int x = 0; x < d.w; x++) {
                const float *p = icon.At(x, y);
                SetPixel(atlas, ax + x, ay + y, {p[0], p[1], p[2]}, p[3]);
            }
        std::snprintf(line, sizeof line, "icon %s %d %d %d %d\n", d.name, ax, ay, d.w, d.h);
        glyphs += line;
    }
    // As tall as the letters need, in steps of 16 rows.
    int height = (pack.y + pack.rowHeight + 1 + 15) / 16 * 16;
    Image used = NewImage(kAtlasW, height, {0, 0, 0}, 0.0f);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < kAtlasW; x++) {
            const float *p = atlas.At(x, y);
            SetPixel(used, x, y, {p[0], p[1], p[2]}, p[3]);
        }
    metrics += "size " + std::to_string(kAtlasW) + " " + std::to_string(height) + "\n" + glyphs;
    return WritePng(dir + "font.png", used) && WriteText(dir + "font.txt", metrics);
}
