// screen_check.cpp -- whether a window on an X screen shows the title letterboxed
//
// screen_check SCREEN.xwd TITLE.png X Y W H: reads the screen that Xvfb keeps in a file
// (-fbdir) and the client area at X, Y of W x H pixels, where the 640 x 480 title
// picture should fill the largest 4:3 rectangle in the middle with black bars round it.
// Prints how dark the bars are and how far the picture is from the title's (means over
// an 8 x 6 grid, leaving out the row where the prompt blinks); fails when a bar is not
// black or the picture is not the title's.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/image.h"

namespace {

struct Screen {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // 3 bytes a pixel, rows from the top
    const uint8_t *At(int x, int y) const { return &rgb[((size_t)y * width + x) * 3]; }
};

std::vector<uint8_t> ReadBytes(const char *path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)),
                                std::istreambuf_iterator<char>());
}

uint32_t Be32(const uint8_t *p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

// The XWD file of Xvfb's screen: a big-endian header, a colour map, then 32-bit pixels.
bool ReadScreen(const char *path, Screen *s, std::string *why)
{
    std::vector<uint8_t> d = ReadBytes(path);
    if (d.size() < 100) {
        *why = std::string("no screen in ") + path;
        return false;
    }
    uint32_t headerSize = Be32(&d[0]), width = Be32(&d[16]), height = Be32(&d[20]);
    uint32_t byteOrder = Be32(&d[28]), bitsPerPixel = Be32(&d[44]), bytesPerLine = Be32(&d[48]);
    uint32_t colours = Be32(&d[76]);
    size_t at = headerSize + (size_t)colours * 12;
    if (bitsPerPixel != 32 || byteOrder != 0 || width > 8192 || height > 8192 ||
        bytesPerLine < width * 4 || at + (size_t)bytesPerLine * height > d.size()) {
        *why = std::string("a screen of a kind this check does not read in ") + path;
        return false;
    }
    s->width = (int)width;
    s->height = (int)height;
    s->rgb.resize((size_t)width * height * 3);
    for (uint32_t y = 0; y < height; y++)
        for (uint32_t x = 0; x < width; x++) {
            const uint8_t *p = &d[at + (size_t)y * bytesPerLine + x * 4]; // B G R X
            uint8_t *q = &s->rgb[((size_t)y * width + x) * 3];
            q[0] = p[2], q[1] = p[1], q[2] = p[0];
        }
    return true;
}

struct Grid {
    double rgb[6][8][3];
};

// Means of an 8 x 6 grid over a w x h area at x0, y0; pixel(x, y) gives a pixel's RGB.
template <typename Pixel> Grid GridOf(int x0, int y0, int w, int h, Pixel pixel)
{
    Grid g = {};
    for (int gy = 0; gy < 6; gy++)
        for (int gx = 0; gx < 8; gx++) {
            double sum[3] = {0, 0, 0};
            long n = 0;
            for (int y = y0 + gy * h / 6; y < y0 + (gy + 1) * h / 6; y++)
                for (int x = x0 + gx * w / 8; x < x0 + (gx + 1) * w / 8; x++, n++)
                    for (int c = 0; c < 3; c++)
                        sum[c] += pixel(x, y)[c];
            for (int c = 0; c < 3; c++)
                g.rgb[gy][gx][c] = n ? sum[c] / n : 0;
        }
    return g;
}

// The brightest channel mean of a rectangle of the screen; 0 for an empty one.
double MeanOf(const Screen &s, int x0, int y0, int x1, int y1)
{
    double sum = 0;
    long n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++, n++)
            sum += std::fmax(std::fmax(s.At(x, y)[0], s.At(x, y)[1]), s.At(x, y)[2]);
    return n ? sum / n : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: screen_check SCREEN.xwd TITLE.png X Y W H\n");
        return 2;
    }
    Screen s;
    Image title;
    std::string why;
    std::vector<uint8_t> png = ReadBytes(argv[2]);
    if (!ReadScreen(argv[1], &s, &why) ||
        !LoadImageMemory(png.data(), png.size(), argv[2], &title, &why)) {
        std::fprintf(stderr, "screen_check: %s\n", why.c_str());
        return 2;
    }
    int cx = std::atoi(argv[3]), cy = std::atoi(argv[4]);
    int cw = std::atoi(argv[5]), ch = std::atoi(argv[6]);
    if (cw <= 0 || ch <= 0 || cx < 0 || cy < 0 || cx + cw > s.width || cy + ch > s.height ||
        title.width < 640 || title.height < 480) {
        std::fprintf(stderr, "screen_check: the area or the title picture does not fit\n");
        return 2;
    }
    // The largest 4:3 rectangle in the middle of the client area.
    int pw = cw, ph = cw * 3 / 4;
    if (ph > ch) {
        ph = ch;
        pw = ch * 4 / 3;
    }
    int px = cx + (cw - pw) / 2, py = cy + (ch - ph) / 2;
    double bars = std::fmax(std::fmax(MeanOf(s, cx, cy, px, cy + ch),             // left
                                      MeanOf(s, px + pw, cy, cx + cw, cy + ch)),  // right
                            std::fmax(MeanOf(s, px, cy, px + pw, py),             // top
                                      MeanOf(s, px, py + ph, px + pw, cy + ch))); // bottom
    Grid shown = GridOf(px, py, pw, ph, [&](int x, int y) { return s.At(x, y); });
    Grid want = GridOf(0, 0, 640, 480, [&](int x, int y) {
        return &title.rgba[((size_t)y * title.width + x) * 4];
    });
    double diff = 0;
    int n = 0;
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 8; x++)
            for (int c = 0; c < 3 && y != 4; c++, n++)
                diff += std::fabs(shown.rgb[y][x][c] - want.rgb[y][x][c]);
    diff /= n;
    std::printf("screen_check: %dx%d picture at (%d, %d): bars %.1f, %.1f from the title\n", pw, ph,
                px - cx, py - cy, bars, diff);
    return bars <= 2 && diff < 4 ? 0 : 1;
}
