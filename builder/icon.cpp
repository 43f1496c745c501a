// icon.cpp -- the desktop icon: the little dragon's head on a night-blue disc
#include <cmath>
#include <cstdio>
#include <stb/stb_image_write.h>
#include <string>
#include <vector>

#include "builder/content.h"

static float grid = 1; // units of the 128-pixel grid in one pixel of the icon

static float Disc(float x, float y, float cx, float cy, float r)
{
    float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
    float a = (r - d) / grid + 0.5f; // one pixel of antialiasing
    return a < 0 ? 0 : a > 1 ? 1 : a;
}

bool BuildIcon(const std::string &path, int n)
{
    std::vector<unsigned char> px((size_t)n * n * 4);
    // Drawn on a 128-pixel grid, sampled at the icon's own size.
    grid = 128.0f / n;
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            float fx = (x + 0.5f) * grid, fy = (y + 0.5f) * grid;
            float r = 0, g = 0, b = 0, a = Disc(fx, fy, 64, 64, 62);
            // Night sky, lighter toward the bottom.
            r = 0.08f + 0.10f * fy / 128;
            g = 0.10f + 0.12f * fy / 128;
            b = 0.30f + 0.25f * fy / 128;
            float head = std::fmax(Disc(fx, fy, 64, 70, 34), Disc(fx, fy, 64, 96, 22));
            if (head > 0) {
                r = r * (1 - head) + 0.30f * head;
                g = g * (1 - head) + 0.72f * head;
                b = b * (1 - head) + 0.32f * head;
            }
            float horns = std::fmax(Disc(fx, fy, 40, 38, 8), Disc(fx, fy, 88, 38, 8));
            if (horns > 0 && head < 1) {
                r = r * (1 - horns) + 0.95f * horns;
                g = g * (1 - horns) + 0.85f * horns;
                b = b * (1 - horns) + 0.55f * horns;
            }
            for (int side = -1; side <= 1; side += 2) {
                float eye = Disc(fx, fy, 64 + side * 15, 64, 9);
                float pupil = Disc(fx, fy, 64 + side * 15 + 2, 66, 4);
                r = r * (1 - eye) + eye * (1 - pupil) + 0.05f * pupil;
                g = g * (1 - eye) + eye * (1 - pupil) + 0.05f * pupil;
                b = b * (1 - eye) + eye * (1 - pupil) + 0.10f * pupil;
                float nostril = Disc(fx, fy, 64 + side * 8, 100, 3);
                r *= 1 - 0.7f * nostril;
                g *= 1 - 0.7f * nostril;
                b *= 1 - 0.7f * nostril;
            }
            unsigned char *p = &px[((size_t)y * n + x) * 4];
            p[0] = (unsigned char)std::lround(255 * std::fmin(r, 1.0f));
            p[1] = (unsigned char)std::lround(255 * std::fmin(g, 1.0f));
            p[2] = (unsigned char)std::lround(255 * std::fmin(b, 1.0f));
            p[3] = (unsigned char)std::lround(255 * a);
        }
    return stbi_write_png(path.c_str(), n, n, 4, px.data(), n * 4) != 0;
}

bool BuildIconIco(const std::string &pngPath, const std::string &icoPath)
{
    FILE *in = std::fopen(pngPath.c_str(), "rb");
    if (!in)
        return false;
    std::vector<unsigned char> png;
    unsigned char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0)
        png.insert(png.end(), buf, buf + n);
    std::fclose(in);
    // ICONDIR (reserved, type 1, one image), then its ICONDIRENTRY: 128 x 128, no palette,
    // 1 plane, 32 bits, the data's size and offset (22, right after the two).
    auto u16 = [](std::vector<unsigned char> &v, unsigned x) {
        v.push_back((unsigned char)x);
        v.push_back((unsigned char)(x >> 8));
    };
    auto u32 = [&](std::vector<unsigned char> &v, unsigned x) {
        u16(v, x & 0xFFFF);
        u16(v, x >> 16);
    };
    std::vector<unsigned char> ico;
    u16(ico, 0);
    u16(ico, 1);
    u16(ico, 1);
    ico.push_back(128);
    ico.push_back(128);
    ico.push_back(0);
    ico.push_back(0);
    u16(ico, 1);
    u16(ico, 32);
    u32(ico, (unsigned)png.size());
    u32(ico, 22);
    ico.insert(ico.end(), png.begin(), png.end());
    FILE *out = std::fopen(icoPath.c_str(), "wb");
    if (!out)
        return false;
    bool ok = std::fwrite(ico.data(), 1, ico.size(), out) == ico.size();
    return std::fclose(out) == 0 && ok;
}
