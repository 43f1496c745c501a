// image.cpp -- the painting canvas and the PNG and BMP writers
#include "builder/image.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stb/stb_image_write.h>

// Paints on a canvas of float RGBA values and turns it into PNG or BMP bytes on disk. The painting
// functions do not clamp colours, so a channel may sit outside 0..1 until a writer passes it
// through ToByte. Both writers build their whole byte buffer in memory before the file is written,
// and report a failure on stderr as well as in the result.
Image NewImage(int width, int height, Color fill, float alpha)
{
    Image img;
    img.width = width;
    img.height = height;
    // Widened before the multiplication, so a large canvas does not overflow int.
    img.rgba.resize((size_t)width * height * 4);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = fill.r;
        img.rgba[i + 1] = fill.g;
        img.rgba[i + 2] = fill.b;
        img.rgba[i + 3] = alpha;
    }
    return img;
}

void SetPixel(Image &img, int x, int y, Color c, float alpha)
{
    if (x < 0 || y < 0 || x >= img.width || y >= img.height)
        return;
    float *p = img.At(x, y);
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = alpha;
}

Color GetPixel(const Image &img, int x, int y)
{
    // Unlike SetPixel there is no bounds check here: x and y must lie on the canvas. Alpha is not
    // returned.
    const float *p = img.At(x, y);
    return {p[0], p[1], p[2]};
}

void BlendPixel(Image &img, int x, int y, Color c, float a)
{
    if (x < 0 || y < 0 || x >= img.width || y >= img.height || a <= 0.0f)
        return;
    if (a > 1.0f)
        a = 1.0f;
    float *p = img.At(x, y);
    // Half coverage over a half-covered pixel gives 0.5 + 0.5 * 0.5 = 0.75; the old colour then
    // weighs 0.25 / 0.75, a third, and the new one two thirds.
    float outA = a + p[3] * (1.0f - a);
    if (outA <= 0.0f)
        return;
    // straight alpha: weight the old colour by its own coverage
    float wOld = p[3] * (1.0f - a) / outA, wNew = a / outA;
    p[0] = p[0] * wOld + c.r * wNew;
    p[1] = p[1] * wOld + c.g * wNew;
    p[2] = p[2] * wOld + c.b * wNew;
    p[3] = outA;
}

unsigned char ToByte(float v)
{
    float s = std::floor(v * 255.0f + 0.5f);
    // Written as a negated test so that NaN also ends up as 0; converting it to an integer would
    // be undefined.
    if (!(s > 0.0f))
        return 0;
    if (s > 255.0f)
        return 255;
    return (unsigned char)s;
}

// The files are small anyway; a lighter search keeps the build quick. Set before any
// writer runs, so the worker threads only read it.
static struct PngLevel {
    PngLevel() { stbi_write_png_compression_level = 5; }
} pngLevel;

bool WritePng(const std::string &path, const Image &img)
{
    std::vector<unsigned char> bytes(img.rgba.size());
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = ToByte(img.rgba[i]);
    if (!stbi_write_png(path.c_str(), img.width, img.height, 4, bytes.data(), img.width * 4)) {
        std::fprintf(stderr, "qm_content: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

static void PutLe(std::vector<unsigned char> &out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back((unsigned char)(v >> (8 * i)));
}

bool WriteBmp(const std::string &path, const Image &img)
{
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15, which becomes 16.
    uint32_t rowBytes = ((uint32_t)img.width * 3 + 3) & ~3U;
    uint32_t pixelBytes = rowBytes * (uint32_t)img.height;
    std::vector<unsigned char> out;
    out.reserve(54 + pixelBytes);
    // file header
    out.push_back('B');
    out.push_back('M');
    PutLe(out, 54 + pixelBytes, 4);
    PutLe(out, 0, 4);
    // The pixels start after the 14-byte file header and the 40-byte info header.
    PutLe(out, 54, 4);
    // info header: 24 bits, uncompressed, rows bottom-up
    PutLe(out, 40, 4);
    PutLe(out, (uint32_t)img.width, 4);
    PutLe(out, (uint32_t)img.height, 4);
    PutLe(out, 1, 2);
    PutLe(out, 24, 2);
    PutLe(out, 0, 4);
    PutLe(out, pixelBytes, 4);
    PutLe(out, 2835, 4); // 72 dpi
    PutLe(out, 2835, 4);
    PutLe(out, 0, 4);
    PutLe(out, 0, 4);
    for (int y = img.height - 1; y >= 0; y--) {
        size_t start = out.size();
        for (int x = 0; x < img.width; x++) {
            const float *p = img.At(x, y);
            // BMP stores blue first, then green and red.
            out.push_back(ToByte(p[2]));
            out.push_back(ToByte(p[1]));
            out.push_back(ToByte(p[0]));
        }
        while (out.size() - start < rowBytes)
            out.push_back(0);
    }
    FILE *f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Buffered data may reach the disk only on closing, so a failed fclose counts as a failed
    // write.
    if (f && std::fclose(f) != 0)
        ok = false;
    if (!ok)
        std::fprintf(stderr, "qm_content: cannot write %s\n", path.c_str());
    return ok;
}
