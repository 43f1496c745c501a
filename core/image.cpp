// image.cpp -- picture decoding by format, texture placement, the colour key, mip chains
#include "core/image.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/image_codecs.h"

// Turns the bytes of a picture file into RGBA8 texels, fits them to a texture's size and derives
// the smaller mip levels. LoadImageMemory picks a decoder by signature and leaves a whole picture
// or an empty one. PlacedPicture hands on a picture that already fits by pointer, and otherwise
// has PlaceImage write a new one. Nothing is kept between calls; all results go into the caller's
// objects.
std::string TooLargeReason(int64_t width, int64_t height)
{
    return "too large: " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels, at most " + std::to_string(kMaxTextureSize) + " x " +
           std::to_string(kMaxTextureSize);
}

bool LoadImageMemory(const uint8_t *bytes, size_t size, const char *name, Image *out,
                     std::string *error)
{
    // Cleared, not freed: a caller that decodes picture after picture into one Image
    // reuses its memory.
    out->width = out->height = 0;
    out->rgba.clear();
    std::string why;
    bool bmp = size >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
    bool png = size >= 8 && std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) == 0;
    bool ok = false;
    if (size > kMaxPictureFileBytes) {
        why = "too large: " + std::to_string(size) + " bytes, at most " +
              std::to_string(kMaxPictureFileBytes >> 20) + " MB";
    } else if (!bmp && !png) {
        why = size == 0 ? "file is empty" : "not a BMP or PNG file";
    } else {
        try {
            ok = bmp ? DecodeBmp(bytes, size, out, &why) : DecodePng(bytes, size, out, &why);
        } catch (const std::bad_alloc &) {
            why = "out of memory";
        }
    }
    if (!ok) {
        // A decoder may have set the size or written texels before it failed; the caller must not
        // see half a picture.
        out->width = out->height = 0;
        out->rgba.clear();
        if (error)
            *error = std::string(name ? name : "(memory)") + ": " + why;
    }
    return ok;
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
    // The zero fill is transparent black, so keyed texels and the area past cw and ch need no
    // write. It also wipes what out held, so out must not be img itself here.
    out->rgba.assign((size_t)width * height * 4, 0);
    // The mask drops MIP_CHAIN, so 0x102 still counts as FILTER_POINT.
    bool scale = (filter & 0xFF) == FILTER_POINT && img.width > 0 && img.height > 0;
    int cw = scale ? width : (img.width < width ? img.width : width);
    int ch = scale ? height : (img.height < height ? img.height : height);
    // The ARGB key in the texels' byte order: 0xFFFF00FF becomes FF 00 FF FF. Alpha has to match
    // too.
    uint8_t key[4] = {(uint8_t)(colorKey >> 16), (uint8_t)(colorKey >> 8), (uint8_t)colorKey,
                      (uint8_t)(colorKey >> 24)};
    for (int y = 0; y < ch; y++) {
        // Point sampling: the source texel under the target texel's top-left corner.
        int sy = scale ? (int)((int64_t)y * img.height / height) : y;
        for (int x = 0; x < cw; x++) {
            // Going from 4 texels to 8, x = 5 reads 5 * 4 / 8 = 2. Since x < width, sx stays below
            // img.width.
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

const Image *PlacedPicture(const Image &img, int width, int height, int filter, uint32_t colorKey,
                           Image *copy, const std::vector<Image> **mips)
{
    // The result is then img's own address, good only as long as img lives, and *mips keeps its
    // value.
    if (PlacingIsCopy(img, width, height, filter, colorKey))
        return &img;
    if (!PlaceImage(img, width, height, filter, colorKey, copy))
        return nullptr;
    *mips = nullptr;
    return copy;
}

bool ImageOpaque(const Image &img)
{
    if (img.rgba.empty())
        return false;
    for (size_t i = 3; i < img.rgba.size(); i += 4)
        if (img.rgba[i] != 255)
            return false;
    return true;
}

void BuildMipChain(const Image &img, std::vector<Image> *levels)
{
    levels->clear();
    int w = img.width, h = img.height;
    if (w <= 0 || h <= 0 || img.rgba.size() < (size_t)w * h * 4)
        return;
    int count = 0;
    // 5 x 2 goes to 2 x 1 and then 1 x 1, so count is 2; a 1 x 1 picture gets no levels.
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
            // The clamps matter when a side is 1: with h = 1, both r0 and r1 are row 0, so the
            // mean still takes four samples.
            const uint8_t *r0 = s + (size_t)std::min(2 * y, h - 1) * w * 4;
            const uint8_t *r1 = s + (size_t)std::min(2 * y + 1, h - 1) * w * 4;
            uint8_t *d = &dst.rgba[(size_t)y * nw * 4];
            for (int x = 0; x < nw; x++) {
                int x0 = std::min(2 * x, w - 1) * 4, x1 = std::min(2 * x + 1, w - 1) * 4;
                // Adding 2 before the shift rounds to nearest: 10, 11, 11 and 11 sum to 43, and 45
                // >> 2 is 11.
                for (int c = 0; c < 4; c++)
                    d[x * 4 + c] =
                        (uint8_t)((r0[x0 + c] + r0[x1 + c] + r1[x0 + c] + r1[x1 + c] + 2) >> 2);
            }
        }
        // The next level is made from this one, not from img. The pointer stays good because
        // levels is not resized inside the loop.
        s = dst.rgba.data();
        w = nw;
        h = nh;
    }
}
