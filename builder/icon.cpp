// icon.cpp -- the desktop icon: the little dragon's head on a night-blue disc, drawn at
// each size the desktops ask for rather than scaled, so the small ones stay sharp
#include <cmath>
#include <cstdio>
#include <stb/stb_image_write.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "builder/content.h"

// The sizes of the freedesktop icon theme's hicolor folders.
static const int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
// The Windows icon's images: what Explorer, the taskbar and the title bar pick from.
// The sizes an installable page's manifest names, beside the theme's folders.
static const int kPageIconSizes[] = {192, 512};
static const int kIcoSizes[] = {16, 24, 32, 48, 64, 128, 256};

// Coverage of a disc, with one pixel of antialiasing (all in pixels).
static float Disc(float x, float y, float cx, float cy, float r)
{
    float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
    float a = r - d + 0.5f;
    return a < 0 ? 0 : a > 1 ? 1 : a;
}

// The picture at n x n pixels, RGBA. Drawn on a 128-unit grid scaled to n.
static std::vector<unsigned char> DrawIcon(int n)
{
    const float s = n / 128.0f;
    std::vector<unsigned char> px((size_t)n * n * 4);
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            float fx = x + 0.5f, fy = y + 0.5f;
            auto disc = [&](float cx, float cy, float r) {
                return Disc(fx, fy, cx * s, cy * s, r * s);
            };
            float a = disc(64, 64, 62);
            // Night sky, lighter toward the bottom.
            float r = 0.08f + 0.10f * fy / n;
            float g = 0.10f + 0.12f * fy / n;
            float b = 0.30f + 0.25f * fy / n;
            float head = std::fmax(disc(64, 70, 34), disc(64, 96, 22));
            if (head > 0) {
                r = r * (1 - head) + 0.30f * head;
                g = g * (1 - head) + 0.72f * head;
                b = b * (1 - head) + 0.32f * head;
            }
            float horns = std::fmax(disc(40, 38, 8), disc(88, 38, 8));
            if (horns > 0 && head < 1) {
                r = r * (1 - horns) + 0.95f * horns;
                g = g * (1 - horns) + 0.85f * horns;
                b = b * (1 - horns) + 0.55f * horns;
            }
            for (int side = -1; side <= 1; side += 2) {
                float eye = disc(64 + side * 15, 64, 9);
                float pupil = disc(64 + side * 15 + 2, 66, 4);
                r = r * (1 - eye) + eye * (1 - pupil) + 0.05f * pupil;
                g = g * (1 - eye) + eye * (1 - pupil) + 0.05f * pupil;
                b = b * (1 - eye) + eye * (1 - pupil) + 0.10f * pupil;
                float nostril = disc(64 + side * 8, 100, 3);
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
    return px;
}

static void AppendBytes(void *context, void *data, int size)
{
    auto *out = (std::vector<unsigned char> *)context;
    out->insert(out->end(), (unsigned char *)data, (unsigned char *)data + size);
}

static bool EncodeIcon(int n, std::vector<unsigned char> *png)
{
    std::vector<unsigned char> px = DrawIcon(n);
    return stbi_write_png_to_func(AppendBytes, png, n, n, 4, px.data(), n * 4) != 0;
}

static bool WriteWhole(const std::string &path, const std::vector<unsigned char> &bytes)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// A Windows icon file: ICONDIR, one ICONDIRENTRY per image, then the images, each stored
// as PNG (a size of 256 is written as 0).
static bool WriteIco(const std::string &path)
{
    auto u16 = [](std::vector<unsigned char> &v, unsigned x) {
        v.push_back((unsigned char)x);
        v.push_back((unsigned char)(x >> 8));
    };
    auto u32 = [&](std::vector<unsigned char> &v, unsigned x) {
        u16(v, x & 0xFFFF);
        u16(v, x >> 16);
    };
    const unsigned count = sizeof kIcoSizes / sizeof kIcoSizes[0];
    std::vector<unsigned char> head, images;
    u16(head, 0);
    u16(head, 1);
    u16(head, count);
    for (int n : kIcoSizes) {
        std::vector<unsigned char> png;
        if (!EncodeIcon(n, &png))
            return false;
        head.push_back((unsigned char)(n & 0xFF));
        head.push_back((unsigned char)(n & 0xFF));
        head.push_back(0); // no palette
        head.push_back(0);
        u16(head, 1);  // planes
        u16(head, 32); // bits a pixel
        u32(head, (unsigned)png.size());
        u32(head, 6 + 16 * count + (unsigned)images.size());
        images.insert(images.end(), png.begin(), png.end());
    }
    head.insert(head.end(), images.begin(), images.end());
    return WriteWhole(path, head);
}

bool BuildIcons(const std::string &dir)
{
    std::string theme = dir + "/icons";
    mkdir(theme.c_str(), 0755);
    for (int n : kIconSizes) {
        std::string size = theme + "/" + std::to_string(n) + "x" + std::to_string(n);
        mkdir(size.c_str(), 0755);
        mkdir((size + "/apps").c_str(), 0755);
        std::vector<unsigned char> png;
        if (!EncodeIcon(n, &png) || !WriteWhole(size + "/apps/quillmoor.png", png))
            return false;
    }
    for (int n : kPageIconSizes) {
        std::vector<unsigned char> png;
        if (!EncodeIcon(n, &png) || !WriteWhole(dir + "/quillmoor-" + std::to_string(n) + ".png", png))
            return false;
    }
    return WriteIco(dir + "/quillmoor.ico");
}
