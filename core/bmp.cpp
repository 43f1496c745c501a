// bmp.cpp -- the BMP decoder: palettes of 1, 4 and 8 bits, 16, 24 and 32 bits with or
// without bit masks, bottom-up or top-down
//
// Every size the header gives is checked against the file before it is used, in 64-bit
// arithmetic, so a hostile header can neither overflow nor read outside the bytes.
#include <cstring>

#include "core/image_codecs.h"

namespace {

enum { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6 };

uint32_t Le16(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8;
}
uint32_t Le32(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// One channel's bit mask: where it sits and how wide it is.
struct Mask {
    uint32_t mask = 0;
    int shift = 0, bits = 0;
};

// False when the mask's bits are not one run (no encoder writes such a mask).
bool MakeMask(uint32_t m, Mask *out)
{
    out->mask = m;
    out->shift = out->bits = 0;
    if (!m)
        return true;
    while (!(m & 1)) {
        m >>= 1;
        out->shift++;
    }
    while (m & 1) {
        m >>= 1;
        out->bits++;
    }
    return m == 0;
}

// The channel's value widened to 8 bits by repeating its bits (5-bit 31 gives 255).
uint8_t Channel(uint32_t pixel, const Mask &m)
{
    if (m.bits == 0)
        return 0; // no such channel in the file
    uint32_t v = (pixel & m.mask) >> m.shift;
    if (m.bits >= 8)
        return (uint8_t)(v >> (m.bits - 8));
    uint32_t out = 0;
    for (int have = 0; have < 8; have += m.bits)
        out = out << m.bits | v;
    return (uint8_t)(out >> ((8 + m.bits - 1) / m.bits * m.bits - 8));
}

bool Fail(std::string *why, const std::string &text)
{
    *why = text;
    return false;
}

} // namespace

bool DecodeBmp(const uint8_t *d, size_t size, Image *out, std::string *why)
{
    if (size < 14 + 12)
        return Fail(why, "BMP header is cut short");
    uint32_t offset = Le32(d + 10), infoSize = Le32(d + 14);
    if (infoSize < 12 || (infoSize > 12 && infoSize < 40) || (uint64_t)14 + infoSize > size)
        return Fail(why, "broken BMP header (info size " + std::to_string(infoSize) + ")");
    const uint8_t *h = d + 14;
    int64_t w, ht;
    uint32_t bpp, compression = BI_RGB, colorsUsed = 0;
    bool core = infoSize == 12;
    if (core) {
        w = Le16(h + 4);
        ht = Le16(h + 6);
        bpp = Le16(h + 10);
    } else {
        w = (int32_t)Le32(h + 4);
        ht = (int32_t)Le32(h + 8);
        bpp = Le16(h + 14);
        compression = Le32(h + 16);
        colorsUsed = Le32(h + 32);
    }
    bool topDown = ht < 0;
    if (topDown)
        ht = -ht;
    if (w <= 0 || ht <= 0)
        return Fail(why, "picture has no pixels (" + std::to_string(w) + " x " +
                             std::to_string(ht) + ")");
    if (w > kMaxTextureSize || ht > kMaxTextureSize)
        return Fail(why, TooLargeReason(w, ht));
    if (compression == BI_RLE8 || compression == BI_RLE4)
        return Fail(why, "run-length compressed BMP files are not supported");
    bool masked = compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS;
    if (compression != BI_RGB && !masked)
        return Fail(why, "unsupported BMP compression " + std::to_string(compression));
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return Fail(why, "unsupported BMP depth of " + std::to_string(bpp) + " bits");
    if (masked && bpp != 16 && bpp != 32)
        return Fail(why, "BMP bit masks on " + std::to_string(bpp) + "-bit pixels");

    // Masks: in the header from version 2 on, else right after a 40-byte header.
    Mask r, g, b, a;
    bool ok = true;
    if (masked) {
        uint64_t at = infoSize >= 52 ? 14 + 40 : 14 + (uint64_t)infoSize;
        int count = compression == BI_ALPHABITFIELDS || infoSize >= 56 ? 4 : 3;
        if (at + 4 * count > size)
            return Fail(why, "BMP bit masks are cut short");
        ok = MakeMask(Le32(d + at), &r) && MakeMask(Le32(d + at + 4), &g) &&
             MakeMask(Le32(d + at + 8), &b) && (count < 4 || MakeMask(Le32(d + at + 12), &a));
    } else if (bpp == 16) {
        ok = MakeMask(0x7C00, &r) && MakeMask(0x03E0, &g) && MakeMask(0x001F, &b);
    } else if (bpp == 32) {
        ok = MakeMask(0xFF0000, &r) && MakeMask(0xFF00, &g) && MakeMask(0xFF, &b) &&
             MakeMask(0xFF000000u, &a);
    }
    if (!ok)
        return Fail(why, "broken BMP bit masks");

    // The palette follows the header (and its masks, for a 40-byte header).
    uint32_t palette[256] = {};
    uint32_t colors = 0;
    if (bpp <= 8) {
        uint32_t most = 1u << bpp;
        colors = colorsUsed == 0 || colorsUsed > most ? most : colorsUsed;
        uint64_t at = 14 + (uint64_t)infoSize + (masked && infoSize == 40 ? 12 : 0);
        int entry = core ? 3 : 4;
        if (at + (uint64_t)colors * entry > size)
            return Fail(why, "BMP palette is cut short");
        for (uint32_t i = 0; i < colors; i++) {
            const uint8_t *p = d + at + (uint64_t)i * entry;
            palette[i] = 0xFF000000u | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
        }
    }

    uint64_t stride = ((uint64_t)w * bpp + 31) / 32 * 4;
    if (offset > size || stride * (uint64_t)ht > size - offset)
        return Fail(why, "BMP pixel data is cut short");

    out->width = (int)w;
    out->height = (int)ht;
    out->rgba.resize((size_t)w * (size_t)ht * 4);
    bool anyAlpha = false;
    for (int64_t y = 0; y < ht; y++) {
        const uint8_t *row = d + offset + stride * (uint64_t)(topDown ? y : ht - 1 - y);
        uint8_t *o = &out->rgba[(size_t)y * (size_t)w * 4];
        for (int64_t x = 0; x < w; x++, o += 4) {
            uint32_t argb;
            if (bpp <= 8) {
                uint32_t bit = (uint32_t)x * bpp;
                uint32_t index = row[bit / 8] >> (8 - bpp - bit % 8) & ((1u << bpp) - 1);
                if (index >= colors)
                    return Fail(why, "a pixel uses colour " + std::to_string(index) +
                                         " of a BMP palette of " + std::to_string(colors));
                argb = palette[index];
            } else if (bpp == 24) {
                const uint8_t *p = row + x * 3;
                argb = 0xFF000000u | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
            } else {
                uint32_t px = bpp == 16 ? Le16(row + x * 2) : Le32(row + x * 4);
                uint8_t alpha = a.bits ? Channel(px, a) : 255;
                anyAlpha = anyAlpha || (a.bits && alpha != 0);
                argb = (uint32_t)alpha << 24 | (uint32_t)Channel(px, r) << 16 |
                       (uint32_t)Channel(px, g) << 8 | Channel(px, b);
            }
            o[0] = (uint8_t)(argb >> 16);
            o[1] = (uint8_t)(argb >> 8);
            o[2] = (uint8_t)argb;
            o[3] = (uint8_t)(argb >> 24);
        }
    }
    // Many writers leave the alpha byte of 32-bit pixels at zero: such a picture is opaque.
    if (a.bits && !anyAlpha)
        for (size_t i = 3; i < out->rgba.size(); i += 4)
            out->rgba[i] = 255;
    return true;
}
