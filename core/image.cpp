// image.cpp -- BMP and PNG decoding, texture placement, the colour key, mip chains, PNG writing
#include "core/image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// The decoder and the writer are compiled in here, so that every platform's build has
// them without a library of its own.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

// Reads the whole file; content files are small enough to hold at once.
static bool ReadWholeFile(const char *path, std::vector<uint8_t> *data, const char **why)
{
    FILE *f = std::fopen(path, "rb");
    if (!f) {
        *why = "cannot open the file";
        return false;
    }
    data->clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        if (data->size() + n > (size_t)256 << 20) {
            std::fclose(f);
            *why = "file is too large";
            return false;
        }
        data->insert(data->end(), chunk, chunk + n);
    }
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        *why = "read error";
        return false;
    }
    return true;
}

static uint32_t Le32(const uint8_t *p)
{
    return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// The decoder reads zeros past the end of a cut-short BMP; catch that ourselves.
static bool BmpLongEnough(const uint8_t *d, size_t size)
{
    if (size < 34)
        return true; // too short for a header: the decoder rejects it
    uint32_t offset = Le32(&d[10]), infoSize = Le32(&d[14]);
    if (infoSize < 40)
        return true; // old core header; left to the decoder
    int64_t w = (int32_t)Le32(&d[18]), h = (int32_t)Le32(&d[22]);
    int bpp = d[28] | d[29] << 8;
    uint32_t compression = Le32(&d[30]);
    if (compression != 0 && compression != 3)
        return true;
    if (h < 0)
        h = -h;
    if (w > kMaxTextureSize || h > kMaxTextureSize || bpp > 64)
        return true; // the decoder refuses these itself
    int64_t stride = (w * bpp + 31) / 32 * 4;
    return w <= 0 || (int64_t)size >= (int64_t)offset + stride * h;
}

// False, with "name: why" in *error when asked for.
static bool Fail(std::string *error, const char *name, const std::string &why)
{
    if (error)
        *error = std::string(name) + ": " + why;
    return false;
}

bool ReadImageFile(const char *path, Image *out, std::string *error)
{
    std::vector<uint8_t> data;
    const char *why;
    if (!ReadWholeFile(path, &data, &why))
        return Fail(error, path, why);
    return LoadImageMemory(data.data(), data.size(), path, out, error);
}

bool LoadImageMemory(const uint8_t *bytes, size_t size, const char *name, Image *out,
                     std::string *error)
{
    if (size > (size_t)256 << 20)
        return Fail(error, name, "file is too large");
    bool bmp = size >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
    bool png = size >= 8 && std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) == 0;
    if (!bmp && !png)
        return Fail(error, name, size == 0 ? "file is empty" : "not a BMP or PNG file");
    // Check the size the header claims before decoding, so a hostile header cannot
    // make us allocate gigabytes.
    int w, h, comp;
    if (!stbi_info_from_memory(bytes, (int)size, &w, &h, &comp))
        return Fail(error, name, bmp ? "broken or unsupported BMP header" : "broken PNG header");
    if (w <= 0 || h <= 0 || w > kMaxTextureSize || h > kMaxTextureSize)
        return Fail(error, name, "picture dimensions out of range");
    if (bmp && !BmpLongEnough(bytes, size))
        return Fail(error, name, "BMP pixel data is cut short");
    stbi_uc *pixels = stbi_load_from_memory(bytes, (int)size, &w, &h, &comp, 4);
    if (!pixels) {
        const char *r = stbi_failure_reason();
        return Fail(error, name,
                    std::string("cannot decode the ") + (bmp ? "BMP: " : "PNG: ") +
                        (r ? r : "unknown error"));
    }
    out->width = w;
    out->height = h;
    out->rgba.assign(pixels, pixels + (size_t)w * h * 4);
    stbi_image_free(pixels);
    return true;
}

bool PlaceImage(const Image &img, int width, int height, int filter, uint32_t colorKey, Image *out)
{
    if (width <= 0 || height <= 0 || width > kMaxTextureSize || height > kMaxTextureSize)
        return false;
    if (img.width < 0 || img.height < 0 || img.rgba.size() < (size_t)img.width * img.height * 4)
        return false;
    if (PlacingIsCopy(img, width, height, filter, colorKey)) {
        *out = img; // the common case, a mesh texture: one copy, not one per texel
        return true;
    }
    out->width = width;
    out->height = height;
    out->rgba.assign((size_t)width * height * 4, 0);
    bool scale = (filter & 0xFF) == FILTER_POINT && img.width > 0 && img.height > 0;
    int cw = scale ? width : (img.width < width ? img.width : width);
    int ch = scale ? height : (img.height < height ? img.height : height);
    uint8_t key[4] = {(uint8_t)(colorKey >> 16), (uint8_t)(colorKey >> 8), (uint8_t)colorKey,
                      (uint8_t)(colorKey >> 24)};
    for (int y = 0; y < ch; y++) {
        // Point sampling: the source texel under the target texel's top-left corner.
        int sy = scale ? (int)((int64_t)y * img.height / height) : y;
        for (int x = 0; x < cw; x++) {
            int sx = scale ? (int)((int64_t)x * img.width / width) : x;
            const uint8_t *s = &img.rgba[((size_t)sy * img.width + sx) * 4];
            uint8_t *d = &out->rgba[((size_t)y * width + x) * 4];
            if (colorKey != 0 && std::memcmp(s, key, 4) == 0)
                continue; // keyed texels stay transparent black
            std::memcpy(d, s, 4);
        }
    }
    return true;
}

bool PlacingIsCopy(const Image &img, int width, int height, int filter, uint32_t colorKey)
{
    int f = filter & 0xFF;
    return width == img.width && height == img.height && width > 0 && height > 0 &&
           width <= kMaxTextureSize && height <= kMaxTextureSize && colorKey == 0 &&
           (f == FILTER_NONE || f == FILTER_POINT) && img.rgba.size() == (size_t)width * height * 4;
}

void BuildMipChain(const Image &img, std::vector<Image> *levels)
{
    levels->clear();
    int w = img.width, h = img.height;
    if (w <= 0 || h <= 0 || img.rgba.size() < (size_t)w * h * 4)
        return;
    int count = 0;
    for (int cw = w, ch = h; cw > 1 || ch > 1; count++)
        cw = cw > 1 ? cw / 2 : 1, ch = ch > 1 ? ch / 2 : 1;
    levels->resize(count);
    const uint8_t *s = img.rgba.data();
    for (Image &dst : *levels) {
        int nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
        dst.width = nw;
        dst.height = nh;
        dst.rgba.resize((size_t)nw * nh * 4);
        for (int y = 0; y < nh; y++) {
            const uint8_t *r0 = s + (size_t)std::min(2 * y, h - 1) * w * 4;
            const uint8_t *r1 = s + (size_t)std::min(2 * y + 1, h - 1) * w * 4;
            uint8_t *d = &dst.rgba[(size_t)y * nw * 4];
            for (int x = 0; x < nw; x++) {
                int x0 = std::min(2 * x, w - 1) * 4, x1 = std::min(2 * x + 1, w - 1) * 4;
                for (int c = 0; c < 4; c++)
                    d[x * 4 + c] =
                        (uint8_t)((r0[x0 + c] + r0[x1 + c] + r1[x0 + c] + r1[x1 + c] + 2) >> 2);
            }
        }
        s = dst.rgba.data();
        w = nw;
        h = nh;
    }
}

bool WritePngFile(const char *path, const Image &img)
{
    if (img.width <= 0 || img.height <= 0 || img.rgba.size() < (size_t)img.width * img.height * 4)
        return false;
    return stbi_write_png(path, img.width, img.height, 4, img.rgba.data(), img.width * 4) != 0;
}
