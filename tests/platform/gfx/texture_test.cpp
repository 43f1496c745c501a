// texture_test.cpp -- picture decoding, placement, point scaling, colour key, broken files
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <string>

#include "assets/texture.h"
#include "core/image.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_gfx.h"
#include "platform/shared/texture.h"
#include "tests/test_files.h"

namespace {

// Checks the way from picture files to textures: LoadImageFile decodes, PlaceImage fits a picture
// to a texture size and applies the colour key, and CreateTextureFromFileEx has to show both
// effects on a texture made by the shared device. The helpers build pictures and BMP bytes in
// memory, so the expected texels are known without stored files. Texel packs the R, G, B, A bytes
// of one texel into 0xAARRGGBB, the form in which the colour keys are written too.
uint32_t Texel(const Image &img, int x, int y)
{
    const uint8_t *p = &img.rgba[((size_t)y * img.width + x) * 4];
    return (uint32_t)p[3] << 24 | (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
}

// A picture whose every texel is different and opaque.
Image Pattern(int w, int h)
{
    Image img;
    img.width = w;
    img.height = h;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // Red gives the column and green the row, so no two texels match while both sizes stay
            // within 256. Texel (2, 1) is 12, 101, 17.
            uint8_t t[4] = {(uint8_t)(10 + x), (uint8_t)(100 + y), (uint8_t)(x * 7 + y * 3), 255};
            img.rgba.insert(img.rgba.end(), t, t + 4);
        }
    return img;
}

// Appends v low byte first, the order BMP headers use: 54 becomes 36 00 00 00 in hex.
void Put32(std::string *s, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        s->push_back((char)(v >> (8 * i)));
}

// A bottom-up 24-bit BMP; pixel data may be cut short to make a broken file.
std::string Bmp24(int w, int h, const uint32_t *rgb, size_t keepPixelBytes = SIZE_MAX)
{
    // BMP rows are padded to a multiple of four bytes: 3 pixels take 9 bytes and are stored as 12,
    // 2 pixels take 6 and are stored as 8.
    int stride = (w * 3 + 3) & ~3;
    std::string s = "BM";
    Put32(&s, 54 + stride * h);
    Put32(&s, 0);
    Put32(&s, 54);
    Put32(&s, 40);
    Put32(&s, (uint32_t)w);
    Put32(&s, (uint32_t)h);
    s += std::string("\x01\x00\x18\x00", 4);
    Put32(&s, 0);
    Put32(&s, stride * h);
    Put32(&s, 2835);
    Put32(&s, 2835);
    Put32(&s, 0);
    Put32(&s, 0);
    std::string pixels;
    // The last picture row is written first, as a positive height means in a BMP, and each pixel
    // goes out blue, green, red.
    for (int y = h - 1; y >= 0; y--) {
        for (int x = 0; x < w; x++) {
            uint32_t c = rgb ? rgb[y * w + x] : 0;
            pixels.push_back((char)c);
            pixels.push_back((char)(c >> 8));
            pixels.push_back((char)(c >> 16));
        }
        pixels.resize(pixels.size() + (stride - w * 3));
    }
    // The header keeps its full sizes, so a shortened file holds fewer pixel bytes than it
    // declares.
    if (keepPixelBytes < pixels.size())
        pixels.resize(keepPixelBytes);
    return s + pixels;
}

// Sets the shared device pointer for one test and clears it on the way out, also when an ASSERT
// returns early. Textures made inside must be released before it ends, and scopes must not nest,
// since the constructor overwrites the pointer without deleting what it held.
struct HeadlessDeviceScope {
    HeadlessDeviceScope() { device = CreateHeadlessDevice(); }
    ~HeadlessDeviceScope()
    {
        delete device;
        device = nullptr;
    }
};

} // namespace

TEST(PlaceImage, NoFilterPutsPictureTopLeftAndCutsWhatDoesNotFit)
{
    struct Case {
        int sw, sh, dw, dh;
    } cases[] = {{2, 2, 4, 4}, {5, 3, 4, 4}, {3, 6, 8, 2}, {1, 1, 1, 1}};
    for (const Case &c : cases) {
        Image src = Pattern(c.sw, c.sh), out;
        ASSERT_TRUE(PlaceImage(src, c.dw, c.dh, FILTER_NONE, 0, &out));
        ASSERT_EQ(out.width, c.dw);
        ASSERT_EQ(out.height, c.dh);
        for (int y = 0; y < c.dh; y++)
            for (int x = 0; x < c.dw; x++) {
                // With 5 x 3 into 4 x 4, source column 4 is lost and target row 3 is transparent
                // black.
                uint32_t want = x < c.sw && y < c.sh ? Texel(src, x, y) : 0;
                ASSERT_EQ(Texel(out, x, y), want) << c.sw << "x" << c.sh << " into " << c.dw << "x"
                                                  << c.dh << " at " << x << "," << y;
            }
    }
}

TEST(PlaceImage, PointFilterScalesToTheRequestedSize)
{
    // Each target texel takes the source texel under its top-left corner.
    struct Case {
        // Going from 2 columns to 3, target column 1 starts at 2/3 and takes source column 0,
        // while column 2 starts at 4/3 and takes column 1. Rounding to the nearest would give
        // other tables.
        int sw, sh, dw, dh;
        int sx[8], sy[8]; // source column per target column, source row per target row
    } cases[] = {
        {2, 2, 4, 4, {0, 0, 1, 1}, {0, 0, 1, 1}},
        {4, 2, 2, 4, {0, 2}, {0, 0, 1, 1}},
        {1, 1, 3, 2, {0, 0, 0}, {0, 0}},
        {3, 1, 6, 1, {0, 0, 1, 1, 2, 2}, {0}},
        {2, 3, 3, 1, {0, 0, 1}, {0}},
    };
    for (const Case &c : cases) {
        Image src = Pattern(c.sw, c.sh), out;
        ASSERT_TRUE(PlaceImage(src, c.dw, c.dh, FILTER_POINT, 0, &out));
        for (int y = 0; y < c.dh; y++)
            for (int x = 0; x < c.dw; x++)
                ASSERT_EQ(Texel(out, x, y), Texel(src, c.sx[x], c.sy[y]))
                    << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh << " at " << x << ","
                    << y;
    }
}

TEST(PlaceImage, ColourKeyMatchesAllFourChannels)
{
    Image src;
    src.width = 4;
    src.height = 1;
    src.rgba = {0x1E, 0x1E, 0x1E, 0xFF, // the key: becomes transparent black
                0x1E, 0x1E, 0x1E, 0x80, // same colour, other alpha: kept
                0x1E, 0x1E, 0x1F, 0xFF, // one step off: kept
                0xFF, 0xFF, 0xFF, 0xFF};
    // Source and target are the same size, so both filters leave each texel in place and only the
    // key can change a value.
    for (int filter : {FILTER_NONE, FILTER_POINT}) {
        Image out;
        ASSERT_TRUE(PlaceImage(src, 4, 1, filter, 0xFF1E1E1E, &out));
        EXPECT_EQ(Texel(out, 0, 0), 0u);
        EXPECT_EQ(Texel(out, 1, 0), 0x801E1E1Eu);
        EXPECT_EQ(Texel(out, 2, 0), 0xFF1E1E1Fu);
        EXPECT_EQ(Texel(out, 3, 0), 0xFFFFFFFFu);
    }
}

TEST(PlaceImage, RejectsSizesOutOfRange)
{
    Image src = Pattern(2, 2), out;
    // The last size is big enough to overflow a 32-bit byte count: 2^30 columns by 4 rows by 4
    // bytes is 2^34.
    for (int size : {0, -4, kMaxTextureSize + 1, 1 << 30})
        EXPECT_FALSE(PlaceImage(src, size, 4, FILTER_NONE, 0, &out)) << size;
    Image lying = src;
    // The data is 2 x 2 x 4 = 16 bytes where 1000 x 2 texels would need 8000, so trusting the
    // stated width would read past the end.
    lying.width = 1000; // claims more texels than it has
    EXPECT_FALSE(PlaceImage(lying, 4, 4, FILTER_POINT, 0, &out));
}

TEST(LoadImageFile, ReadsBmpAndPngTopRowFirst)
{
    const uint32_t rgb[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x1E1E1E, 0x123456, 0xABCDEF};
    std::string bmp = Temp("rows.bmp");
    WriteFile(bmp, Bmp24(3, 2, rgb));
    std::string png = Temp("rows.png");
    uint8_t rgba[24];
    for (int i = 0; i < 6; i++) {
        rgba[i * 4] = (uint8_t)(rgb[i] >> 16);
        rgba[i * 4 + 1] = (uint8_t)(rgb[i] >> 8);
        rgba[i * 4 + 2] = (uint8_t)rgb[i];
        rgba[i * 4 + 3] = (uint8_t)(i == 5 ? 0x40 : 0xFF);
    }
    ASSERT_TRUE(stbi_write_png(png.c_str(), 3, 2, 4, rgba, 12));

    Image img;
    std::string why;
    ASSERT_TRUE(LoadImageFile(bmp.c_str(), &img, &why)) << why;
    ASSERT_EQ(img.width, 3);
    ASSERT_EQ(img.height, 2);
    for (int i = 0; i < 6; i++) // a 24-bit BMP is opaque
        EXPECT_EQ(Texel(img, i % 3, i / 3), 0xFF000000u | rgb[i]) << i;

    // Loads over the BMP's result, whose texels must be replaced and not added to.
    ASSERT_TRUE(LoadImageFile(png.c_str(), &img, &why)) << why;
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(Texel(img, i % 3, i / 3), (i == 5 ? 0x40000000u : 0xFF000000u) | rgb[i]) << i;
}

TEST(LoadImageFile, BrokenFilesFailWithAReason)
{
    std::string pngHeader("\x89PNG\r\n\x1a\n", 8);
    uint8_t rgba[64 * 64 * 4];
    // Varied bytes give the PNG a sizeable body, so cutting the file in half below loses pixel
    // data and not the header.
    for (size_t i = 0; i < sizeof rgba; i++)
        rgba[i] = (uint8_t)(i * 7919 >> 3);
    std::string full = Temp("full.png");
    ASSERT_TRUE(stbi_write_png(full.c_str(), 64, 64, 4, rgba, 64 * 4));
    std::string halfPng;
    FILE *f = std::fopen(full.c_str(), "rb");
    ASSERT_TRUE(f);
    for (int ch; (ch = std::fgetc(f)) != EOF;)
        halfPng.push_back((char)ch);
    std::fclose(f);
    halfPng.resize(halfPng.size() / 2);
    std::string hugeBmp = Bmp24(1, 1, nullptr);
    // Both sizes are stored low byte first, at offsets 18 and 22. Clearing the 1 and setting the
    // fourth byte gives 16777216, the number in the expected message. The file is also far too
    // short for that size, so the size has to be judged first.
    hugeBmp[18] = hugeBmp[22] = 0; // width and height of 0x01000000
    hugeBmp[21] = hugeBmp[25] = 1;
    struct Case {
        const char *name;
        std::string bytes;
        const char *reason; // part of the reason
    } cases[] = {
        {"empty.png", "", "empty"},
        {"text.bmp", "hello, not a picture", "not a BMP or PNG"},
        {"jpeg.png", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10), "not a BMP or PNG"},
        {"header.png", pngHeader, "PNG"},
        {"huge.bmp", hugeBmp, "too large: 16777216 x 16777216 pixels"},
        {"short.bmp", Bmp24(64, 64, nullptr, 100), "cut short"},
        {"half.png", halfPng, "cannot decode the PNG"},
        {"zero.bmp", Bmp24(0, 5, nullptr), ""},
    };
    for (const Case &c : cases) {
        std::string path = Temp(c.name);
        WriteFile(path, c.bytes);
        Image img;
        std::string why;
        EXPECT_FALSE(LoadImageFile(path.c_str(), &img, &why)) << c.name;
        EXPECT_EQ(why.rfind(path + ": ", 0), 0u) << why; // the file, then the reason
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
    Image img;
    std::string why, missing = Temp("does-not-exist.png");
    EXPECT_FALSE(LoadImageFile(missing.c_str(), &img, &why));
    EXPECT_EQ(why, missing + ": cannot open: No such file or directory");
}

TEST(CreateTextureFromFile, MissingOrBrokenFileWarnsOnceNamingItAndGivesNullEveryTime)
{
    HeadlessDeviceScope scope;
    std::string broken = Temp("broken texture.bmp");
    WriteFile(broken, "BM garbage");
    std::string missing = Temp("missing.png");
    for (const std::string &path : {broken, missing}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(CreateTextureFromFileEx(path.c_str(), 256, 256, FILTER_NONE, 0), nullptr);
        // These calls go through the other function, so both have to share the memory of which
        // files were already reported.
        for (int i = 0; i < 10; i++) // ten materials naming it
            EXPECT_EQ(CreateTextureFromFile(path.c_str()), nullptr);
        std::string err = testing::internal::GetCapturedStderr();
        size_t first = err.find(path);
        ASSERT_NE(first, std::string::npos) << err;
        EXPECT_EQ(err.find(path, first + 1), std::string::npos) << "said once: " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    EXPECT_EQ(AsHeadless(device)->liveTextures, 0);
}

TEST(CreateTextureFromFile, ShadeKeyAndPointScaleFromA24BitBmp)
{
    HeadlessDeviceScope scope;
    // 2 x 2 picture: the key grey on the diagonal, scaled to 4 x 4.
    const uint32_t rgb[] = {0x1E1E1E, 0x808080, 0x404040, 0x1E1E1E};
    std::string path = Temp("shade.bmp");
    WriteFile(path, Bmp24(2, 2, rgb));
    Texture *t = CreateTextureFromFileEx(path.c_str(), 4, 4, FILTER_POINT, 0xFF1E1E1E);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, 4);
    EXPECT_EQ(t->height, 4);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) {
            // Each source pixel covers a 2 x 2 block: texel (3, 0) reads index 1, 0x808080, and
            // texel (3, 3) reads index 3, the key grey, which must turn into 0. The key's alpha of
            // 0xFF matches because a 24-bit BMP loads as opaque.
            uint32_t c = rgb[(y / 2) * 2 + x / 2];
            EXPECT_EQ(Texel(t->image, x, y), c == 0x1E1E1E ? 0u : 0xFF000000u | c) << x << y;
        }
    Texture *own = CreateTextureFromFile(path.c_str());
    ASSERT_TRUE(own);
    EXPECT_EQ(own->width, 2);
    EXPECT_EQ(Texel(own->image, 0, 0), 0xFF1E1E1Eu); // no key: kept
    EXPECT_TRUE(own->mipmaps) << "mesh textures are seen from afar";
    EXPECT_FALSE(t->mipmaps);
    device->ReleaseTexture(t);
    device->ReleaseTexture(own);
}
