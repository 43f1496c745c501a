// decode_test.cpp -- the picture decoders: every BMP and PNG layout to the same RGBA, and
// broken or oversized files refused with the reason
#include <cstring>
#include <gtest/gtest.h>
#include <png.h>
#include <string>
#include <vector>
#include <zlib.h>

#include "core/image.h"

namespace {

// Low byte first, the order of BMP fields; bits above the lower 16 are dropped.
void Put16(std::string *s, uint32_t v)
{
    s->push_back((char)v);
    s->push_back((char)(v >> 8));
}
void Put32(std::string *s, uint32_t v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// A BMP with any header: info size 12, 40, 56 or 124; rows given bottom row first
// (or top first for negative heights), each padded here to 4 bytes.
struct BmpDesc {
    int infoSize = 40;
    int width = 2, height = 2, bpp = 24;
    uint32_t compression = 0;
    std::vector<uint32_t> masks;   // after a 40-byte header, or inside a longer one
    std::vector<uint32_t> palette; // 0xRRGGBB
    std::vector<std::string> rows;
};

// Builds header, masks and palette, and pixels separately, because the file header needs their
// sizes. The description is not checked for sense, so the same function also makes the broken
// files of the refusal test.
std::string MakeBmp(const BmpDesc &d)
{
    std::string info;
    Put32(&info, d.infoSize);
    // The 12-byte header has 16-bit sizes and neither a compression field nor a colour count.
    if (d.infoSize == 12) {
        Put16(&info, d.width);
        Put16(&info, d.height);
        Put16(&info, 1);
        Put16(&info, d.bpp);
    } else {
        Put32(&info, d.width);
        // A negative height, meaning top row first, is written in two's complement: -2 becomes
        // 0xFFFFFFFE.
        Put32(&info, (uint32_t)d.height);
        Put16(&info, 1);
        Put16(&info, d.bpp);
        Put32(&info, d.compression);
        for (int i = 0; i < 3; i++)
            Put32(&info, 0);
        Put32(&info, (uint32_t)d.palette.size());
        Put32(&info, 0);
        if (d.infoSize > 40)
            for (uint32_t m : d.masks)
                Put32(&info, m);
        // Fills a longer header up to its declared size: with 124 bytes, the 40 common ones and
        // four masks make 56 and the other 68 are zero.
        info.resize(d.infoSize, '\0');
    }
    std::string extra;
    // With a 40-byte header the masks follow it instead of lying inside, so they count towards the
    // pixel offset below.
    if (d.infoSize == 40)
        for (uint32_t m : d.masks)
            Put32(&extra, m);
    for (uint32_t c : d.palette) {
        // Palette entries are stored blue, green, red: 0xFF0000 gives 0, 0, 255. All but the
        // 12-byte header add a fourth, unused byte.
        extra += {(char)c, (char)(c >> 8), (char)(c >> 16)};
        if (d.infoSize != 12)
            extra.push_back(0);
    }
    std::string pixels;
    for (std::string r : d.rows) {
        // Works on a copy of the row and rounds it up to 4 bytes: 6 become 8, a single byte
        // becomes 4.
        r.resize((r.size() + 3) & ~(size_t)3, '\0');
        pixels += r;
    }
    std::string s = "BM";
    Put32(&s, (uint32_t)(14 + info.size() + extra.size() + pixels.size()));
    Put32(&s, 0);
    // Offset of the pixels: 54 for a plain 24-bit file, 70 with a 40-byte header and a palette of
    // four.
    Put32(&s, (uint32_t)(14 + info.size() + extra.size()));
    return s + info + extra + pixels;
}

std::string Bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int c : b)
        s.push_back((char)c);
    return s;
}

// A PNG of any colour type and depth through libpng itself; `rows` are the raw rows.
struct PngDesc {
    int width = 2, height = 2, colorType = PNG_COLOR_TYPE_RGB, depth = 8;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha; // tRNS for a palette
    std::vector<std::string> rows;
};

// libpng's write callback; the io pointer is the output string that MakePng registers.
void Append(png_structp png, png_bytep data, size_t n)
{
    static_cast<std::string *>(png_get_io_ptr(png))->append((const char *)data, n);
}
// Must be passed although it does nothing: given null, libpng falls back to flushing the io
// pointer as a FILE, and here it is a string.
void NoFlush(png_structp) {}

std::string MakePng(const PngDesc &d)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here. The result is then an empty string rather than
    // half a file, and the case that uses it fails to decode.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    png_set_write_fn(png, &out, Append, NoFlush);
    png_set_IHDR(png, info, d.width, d.height, d.depth, d.colorType,
                 d.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!d.palette.empty())
        png_set_PLTE(png, info, d.palette.data(), (int)d.palette.size());
    if (!d.paletteAlpha.empty())
        png_set_tRNS(png, info, d.paletteAlpha.data(), (int)d.paletteAlpha.size(), nullptr);
    png_write_info(png, info);
    // 7 passes for an interlaced picture, else 1. Each pass gets all the full rows again, and
    // libpng picks out the pixels that belong to it.
    int passes = png_set_interlace_handling(png);
    for (int p = 0; p < passes; p++)
        for (const std::string &r : d.rows)
            png_write_row(png, (png_const_bytep)r.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Packs RGBA bytes into ARGB numbers that read well in a failure message: 255, 0, 0, 0x80 becomes
// 0x80FF0000.
std::vector<uint32_t> Texels(const Image &img)
{
    std::vector<uint32_t> t;
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4)
        t.push_back((uint32_t)img.rgba[i + 3] << 24 | (uint32_t)img.rgba[i] << 16 |
                    (uint32_t)img.rgba[i + 1] << 8 | img.rgba[i + 2]);
    return t;
}

struct DecodeCase {
    const char *name;
    std::string bytes;
    std::vector<uint32_t> texels; // ARGB, top row first (2 x 2 unless said)
};

// A failed ASSERT leaves only this helper, so the caller's loop still goes through the remaining
// cases.
void ExpectDecodes(const DecodeCase &c)
{
    Image img;
    std::string why;
    ASSERT_TRUE(
        LoadImageMemory((const uint8_t *)c.bytes.data(), c.bytes.size(), c.name, &img, &why))
        << c.name << ": " << why;
    EXPECT_EQ(Texels(img), c.texels) << c.name;
}

} // namespace

TEST(DecodeBmp, EveryDepthAndHeaderGivesTheSameTexels)
{
    // Red, green on top; blue, white below.
    const std::vector<uint32_t> want = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    const std::vector<uint32_t> pal = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    BmpDesc b24;
    // Bottom row first and each pixel blue, green, red: the first row is blue and white, the
    // second red and green.
    b24.rows = {Bytes({255, 0, 0, 255, 255, 255}), Bytes({0, 0, 255, 0, 255, 0})};
    BmpDesc topDown = b24;
    topDown.height = -2;
    topDown.rows = {b24.rows[1], b24.rows[0]};
    BmpDesc core = b24;
    core.infoSize = 12;
    BmpDesc p8;
    p8.bpp = 8;
    p8.palette = pal;
    p8.rows = {Bytes({2, 3}), Bytes({0, 1})};
    BmpDesc p4 = p8;
    p4.bpp = 4;
    // Two pixels to a byte, the left one in the high half: 0x23 is colours 2 and 3, blue and
    // white.
    p4.rows = {Bytes({0x23}), Bytes({0x01})};
    BmpDesc p1;
    p1.bpp = 1;
    p1.palette = {0x000000, 0xFFFFFF};
    p1.rows = {Bytes({0x40}), Bytes({0x80})}; // white, black above black, white
    BmpDesc rgb555;
    rgb555.bpp = 16;
    // Low byte first: 0x001F is blue, 0x7FFF white, 0x7C00 red and 0x03E0 green. A full 5-bit 31
    // must widen to 255, not to 248.
    rgb555.rows = {Bytes({0x1F, 0x00, 0xFF, 0x7F}), Bytes({0x00, 0x7C, 0xE0, 0x03})};
    BmpDesc rgb565 = rgb555;
    rgb565.compression = 3;
    rgb565.masks = {0xF800, 0x07E0, 0x001F};
    // Green has six bits here, so red moves up to 0xF800 and green becomes 0x07E0.
    rgb565.rows = {Bytes({0x1F, 0x00, 0xFF, 0xFF}), Bytes({0x00, 0xF8, 0xE0, 0x07})};
    BmpDesc argb = b24;
    argb.bpp = 32;
    // The white pixel has alpha 0 and must stay transparent, since other alphas are set; only when
    // all are zero, as in the next picture, is alpha taken as unused.
    argb.rows = {Bytes({255, 0, 0, 0xFF, 255, 255, 255, 0x00}),
                 Bytes({0, 0, 255, 0x80, 0, 255, 0, 0x40})};
    BmpDesc xrgb = argb; // alpha bytes all zero: an opaque picture
    xrgb.rows = {Bytes({255, 0, 0, 0, 255, 255, 255, 0}), Bytes({0, 0, 255, 0, 0, 255, 0, 0})};
    BmpDesc v5 = argb;
    v5.infoSize = 124;
    v5.compression = 3;
    v5.masks = {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF}; // BGRA the other way round
    // With these masks the bytes of a pixel lie as alpha, red, green, blue: 0x80, 255, 0, 0 is red
    // with alpha 0x80. A decoder that assumed the usual order would get every colour wrong.
    v5.rows = {Bytes({0xFF, 0, 0, 255, 0x00, 255, 255, 255}),
               Bytes({0x80, 255, 0, 0, 0x40, 0, 255, 0})};
    DecodeCase cases[] = {
        {"24-bit", MakeBmp(b24), want},
        {"24-bit top-down", MakeBmp(topDown), want},
        {"24-bit, 12-byte header", MakeBmp(core), want},
        {"8-bit palette", MakeBmp(p8), want},
        {"4-bit palette", MakeBmp(p4), want},
        {"1-bit palette", MakeBmp(p1), {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF}},
        {"16-bit 5-5-5", MakeBmp(rgb555), want},
        {"16-bit 5-6-5 masks", MakeBmp(rgb565), want},
        {"32-bit with alpha", MakeBmp(argb), {0x80FF0000, 0x4000FF00, 0xFF0000FF, 0x00FFFFFF}},
        {"32-bit, alpha unused", MakeBmp(xrgb), want},
        {"32-bit masks, v5 header", MakeBmp(v5), {0x80FF0000, 0x4000FF00, 0xFF0000FF, 0x00FFFFFF}},
    };
    for (const DecodeCase &c : cases)
        ExpectDecodes(c);
}

TEST(DecodePng, EveryColourTypeAndDepthGivesRgba)
{
    PngDesc rgb;
    rgb.rows = {Bytes({255, 0, 0, 0, 255, 0}), Bytes({0, 0, 255, 255, 255, 255})};
    PngDesc interlaced = rgb;
    interlaced.interlaced = true;
    PngDesc rgb16 = rgb;
    rgb16.depth = 16;
    // Samples are two bytes, high byte first. Red 0xFF01 must give 255; scaling by 255/65535 would
    // give 254, so the case tells the two methods apart.
    rgb16.rows = {Bytes({255, 1, 0, 9, 0, 0, 0, 0, 0, 0, 255, 255}),
                  Bytes({0, 0, 255, 128, 255, 255, 255, 255, 255, 255, 255, 255})};
    PngDesc rgba;
    rgba.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    rgba.rows = {Bytes({255, 0, 0, 0x80, 0, 255, 0, 0x40}),
                 Bytes({0, 0, 255, 255, 255, 255, 255, 0})};
    PngDesc gray;
    gray.colorType = PNG_COLOR_TYPE_GRAY;
    gray.rows = {Bytes({0, 0x40}), Bytes({0x80, 0xFF})};
    PngDesc gray2 = gray;
    gray2.depth = 2; // 0, 1, 2, 3 widen to 0, 0x55, 0xAA, 0xFF
    // Pixels are packed from the top bits down: 0x10 starts with 00 01, giving levels 0 and 1, and
    // 0xB0 with 10 11, giving 2 and 3.
    gray2.rows = {Bytes({0x10}), Bytes({0xB0})};
    PngDesc grayAlpha;
    grayAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    // Grey and alpha in pairs: 0x40, 0x80 gives 0x80404040. The third pixel keeps its grey 0x80
    // although its alpha is 0.
    grayAlpha.rows = {Bytes({0, 255, 0x40, 0x80}), Bytes({0x80, 0, 0xFF, 255})};
    PngDesc palette;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    palette.paletteAlpha = {255, 0x40}; // the rest opaque
    palette.rows = {Bytes({0, 1}), Bytes({2, 3})};
    PngDesc palette4 = palette;
    palette4.depth = 4;
    palette4.rows = {Bytes({0x01}), Bytes({0x23})};
    DecodeCase cases[] = {
        {"RGB 8", MakePng(rgb), {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}},
        {"RGB 8 interlaced", MakePng(interlaced), {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}},
        {"RGB 16: the high bytes",
         MakePng(rgb16),
         {0xFFFF0000, 0xFF0000FF, 0xFF00FFFF, 0xFFFFFFFF}},
        {"RGBA 8", MakePng(rgba), {0x80FF0000, 0x4000FF00, 0xFF0000FF, 0x00FFFFFF}},
        {"grey 8", MakePng(gray), {0xFF000000, 0xFF404040, 0xFF808080, 0xFFFFFFFF}},
        {"grey 2", MakePng(gray2), {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}},
        {"grey and alpha", MakePng(grayAlpha), {0xFF000000, 0x80404040, 0x00808080, 0xFFFFFFFF}},
        {"palette with transparency",
         MakePng(palette),
         {0xFFFF0000, 0x4000FF00, 0xFF0000FF, 0xFFFFFFFF}},
        {"4-bit palette", MakePng(palette4), {0xFFFF0000, 0x4000FF00, 0xFF0000FF, 0xFFFFFFFF}},
    };
    for (const DecodeCase &c : cases)
        ExpectDecodes(c);
}

TEST(DecodePicture, BrokenOrOversizedFilesAreRefusedWithTheReason)
{
    // No rows are given, so the size must be refused from the header, before the missing pixels
    // are noticed.
    BmpDesc big;
    big.width = 2049;
    big.height = 1;
    BmpDesc tall = big;
    tall.width = 1;
    // Negative for top row first; the limit applies to the height without its sign, and the
    // message says 4096.
    tall.height = -4096;
    BmpDesc rle;
    rle.bpp = 8;
    rle.compression = 1;
    rle.palette = {0};
    BmpDesc badIndex;
    badIndex.bpp = 8;
    badIndex.palette = {0, 0xFFFFFF};
    // Index 5 lies in the bottom row, while the palette has only colours 0 and 1.
    badIndex.rows = {Bytes({0, 5}), Bytes({1, 0})};
    BmpDesc badMask;
    badMask.bpp = 16;
    badMask.compression = 3;
    // The red mask 0xF0F0 has a gap between its two groups of four bits.
    badMask.masks = {0xF0F0, 0x0F00, 0x000F};
    badMask.rows = {Bytes({0, 0, 0, 0}), Bytes({0, 0, 0, 0})};
    BmpDesc cut;
    // One row of 4 bytes after padding, where the header's 2 x 2 pixels need two rows of 8.
    cut.rows = {Bytes({1, 2, 3})};
    BmpDesc depth;
    depth.bpp = 7;
    PngDesc ok;
    ok.rows = {Bytes({1, 2, 3, 4, 5, 6}), Bytes({7, 8, 9, 10, 11, 12})};
    std::string good = MakePng(ok);
    std::string widePng = good; // IHDR patched: claims 8192 x 8192
    // After the 8-byte signature and a 4-byte length, the chunk's type (4 bytes) and data (13)
    // start at 12, and its CRC at 29. The CRC covers type and data but not the length.
    std::string ihdr = widePng.substr(12, 17);
    // Width and height follow the type, high byte first: 0x2000 is 8192.
    ihdr.replace(4, 8, Bytes({0, 0, 0x20, 0, 0, 0, 0x20, 0}));
    uint32_t crc = (uint32_t)crc32(0, (const Bytef *)ihdr.data(), (uInt)ihdr.size());
    std::string crcBytes =
        Bytes({(int)(crc >> 24), (int)(crc >> 16) & 255, (int)(crc >> 8) & 255, (int)crc & 255});
    widePng.replace(12, 17, ihdr);
    // The CRC is made to match the new size, so that the refusal comes from the size and not from
    // the checksum.
    widePng.replace(29, 4, crcBytes);
    std::string badCrc = good;
    badCrc[30] ^= 1; // the IHDR's CRC
    // Takes off the 12-byte end chunk, the CRC of the pixel data and the last 4 bytes of that
    // data.
    std::string cutPng = good.substr(0, good.size() - 20);
    struct Case {
        const char *name;
        std::string bytes;
        const char *reason;
    } cases[] = {
        {"BMP wider than 2048", MakeBmp(big), "too large: 2049 x 1 pixels, at most 2048 x 2048"},
        {"BMP taller than 2048", MakeBmp(tall), "too large: 1 x 4096 pixels"},
        {"PNG of 8192 x 8192", widePng, "too large: 8192 x 8192 pixels, at most 2048 x 2048"},
        {"run-length BMP", MakeBmp(rle), "run-length compressed"},
        {"palette index past the palette", MakeBmp(badIndex), "colour 5 of a BMP palette of 2"},
        {"mask bits not in one run", MakeBmp(badMask), "broken BMP bit masks"},
        {"BMP rows cut short", MakeBmp(cut), "cut short"},
        {"7-bit BMP", MakeBmp(depth), "depth of 7 bits"},
        {"BMP header alone", std::string("BM") + std::string(20, '\0'), "cut short"},
        {"PNG with a broken CRC", badCrc, "cannot decode the PNG: IHDR: CRC error"},
        {"PNG cut short", cutPng, "cannot decode the PNG"},
    };
    for (const Case &c : cases) {
        Image img;
        std::string why;
        EXPECT_FALSE(
            LoadImageMemory((const uint8_t *)c.bytes.data(), c.bytes.size(), c.name, &img, &why))
            << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
        // A refused file must leave no pixels behind, even when the fault shows up only in the
        // rows.
        EXPECT_TRUE(img.rgba.empty()) << c.name;
    }
}

TEST(EncodePng, WhatItWritesDecodesToTheSamePicture)
{
    Image img;
    img.width = 3;
    img.height = 2;
    // 24 bytes for 3 x 2 RGBA pixels, wrapping at 256: the eighth is 7 * 37 = 259, stored as 3.
    // The alphas all differ and none is 255, so losing alpha or multiplying it into the colours
    // would show.
    for (int i = 0; i < 24; i++)
        img.rgba.push_back((uint8_t)(i * 37));
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePng(img, &png));
    Image back;
    std::string why;
    ASSERT_TRUE(LoadImageMemory(png.data(), png.size(), "back", &back, &why)) << why;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, img.rgba);
    // A picture without pixels is refused rather than written as an empty file.
    EXPECT_FALSE(EncodePng(Image(), &png));
}
