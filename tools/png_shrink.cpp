// png_shrink.cpp -- makes a screenshot small for the README: scaled, 256 colours, indexed PNG
//
//   png_shrink IN.png OUT.png [WIDTH]
//
// The palette comes from a median cut over the picture's colours; every pixel takes
// the nearest palette colour (no dithering: it would cost more bytes than it shows).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

// Loads a picture as RGB, averages blocks of pixels down to the new size, cuts the result into at
// most 256 colours and writes a PNG of one-byte palette indices. MedianCut splits ranges of one
// colour list, and Measure must run on each new range before it can be chosen for the next split.
// The palette's order is fixed from then on, since the stored indices refer to positions in it.
// Chunk frames each part of the output and uses Crc for its checksum.
struct Rgb {
    uint8_t c[3];
};

// A half-open range, so begin == end would be empty. axis and range mean nothing until Measure has
// filled them in.
struct Box {
    size_t begin, end; // range of the colour list
    int axis;
    int range;
};

static void Measure(const std::vector<Rgb> &px, Box *b)
{
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (size_t i = b->begin; i < b->end; i++)
        for (int k = 0; k < 3; k++) {
            lo[k] = std::min(lo[k], (int)px[i].c[k]);
            hi[k] = std::max(hi[k], (int)px[i].c[k]);
        }
    // Strict comparison: on a tie the lower channel stays, so a grey ramp is split on red.
    b->axis = 0;
    for (int k = 1; k < 3; k++)
        if (hi[k] - lo[k] > hi[b->axis] - lo[b->axis])
            b->axis = k;
    b->range = hi[b->axis] - lo[b->axis];
}

// Takes the list by value because splitting reorders it, while main still needs its own pixels in
// picture order. May return fewer colours than asked.
static std::vector<Rgb> MedianCut(std::vector<Rgb> px, int colours)
{
    std::vector<Box> boxes(1, Box{0, px.size(), 0, 0});
    Measure(px, &boxes[0]);
    while ((int)boxes.size() < colours) {
        // Split the box with the widest spread weighted by its pixels.
        size_t pick = 0;
        double best = -1;
        for (size_t i = 0; i < boxes.size(); i++) {
            // With the square root, 10000 pixels of range 50 (5000) go before 400 pixels of range
            // 100 (2000).
            double w = (double)boxes[i].range * std::sqrt((double)(boxes[i].end - boxes[i].begin));
            if (boxes[i].end - boxes[i].begin > 1 && w > best) {
                best = w;
                pick = i;
            }
        }
        // Every box left is a single pixel or a single colour, so another split would gain
        // nothing.
        if (best <= 0)
            break;
        Box b = boxes[pick];
        int axis = b.axis;
        // A chosen box has at least two pixels, so both halves are non-empty: 3 pixels split into
        // 1 and 2.
        size_t mid = b.begin + (b.end - b.begin) / 2;
        std::nth_element(px.begin() + b.begin, px.begin() + mid, px.begin() + b.end,
                         [axis](const Rgb &x, const Rgb &y) { return x.c[axis] < y.c[axis]; });
        Box lo = {b.begin, mid, 0, 0}, hi = {mid, b.end, 0, 0};
        Measure(px, &lo);
        Measure(px, &hi);
        boxes[pick] = lo;
        boxes.push_back(hi);
    }
    std::vector<Rgb> palette;
    for (const Box &b : boxes) {
        double sum[3] = {0, 0, 0};
        for (size_t i = b.begin; i < b.end; i++)
            for (int k = 0; k < 3; k++)
                sum[k] += px[i].c[k];
        double n = (double)(b.end - b.begin);
        palette.push_back({{(uint8_t)(sum[0] / n + 0.5), (uint8_t)(sum[1] / n + 0.5),
                            (uint8_t)(sum[2] / n + 0.5)}});
    }
    return palette;
}

// The inversion on entry and exit lets a caller continue a checksum by passing the previous result
// as crc.
static uint32_t Crc(const uint8_t *p, size_t n, uint32_t crc = 0)
{
    static uint32_t table[256];
    // Entry 1 is non-zero once the table is built; entry 0 stays 0 and could not serve as the
    // mark.
    if (!table[1])
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t c = i;
            for (int k = 0; k < 8; k++)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
    crc = ~crc;
    for (size_t i = 0; i < n; i++)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// The length counts the data alone, but the checksum covers type and data. An empty IEND therefore
// takes 12 bytes: 4 of length, 4 of type, 4 of checksum.
static void Chunk(std::string *png, const char *type, const std::string &data)
{
    auto be32 = [png](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            png->push_back((char)(v >> s));
    };
    be32((uint32_t)data.size());
    std::string body = std::string(type, 4) + data;
    png->append(body);
    be32(Crc((const uint8_t *)body.data(), body.size()));
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: png_shrink IN.png OUT.png [WIDTH]\n");
        return 2;
    }
    int w, h, n;
    // The last argument forces three channels, whatever count n reports for the file.
    uint8_t *in = stbi_load(argv[1], &w, &h, &n, 3);
    if (!in) {
        std::fprintf(stderr, "png_shrink: %s: %s\n", argv[1], stbi_failure_reason());
        return 1;
    }
    int ow = argc > 3 ? std::atoi(argv[3]) : w;
    // Never enlarges; a WIDTH that is not a number reads as 0 and keeps the original width.
    if (ow <= 0 || ow > w)
        ow = w;
    int oh = (int)((long)h * ow / w);

    // Box filter down to the new size.
    std::vector<Rgb> px((size_t)ow * oh);
    for (int y = 0; y < oh; y++)
        for (int x = 0; x < ow; x++) {
            // Neighbouring blocks meet without overlap: 5 columns to 2 gives 0..1 and 2..4.
            int x0 = x * w / ow, x1 = std::max(x0 + 1, (x + 1) * w / ow);
            int y0 = y * h / oh, y1 = std::max(y0 + 1, (y + 1) * h / oh);
            double sum[3] = {0, 0, 0};
            for (int yy = y0; yy < y1; yy++)
                for (int xx = x0; xx < x1; xx++)
                    for (int k = 0; k < 3; k++)
                        sum[k] += in[((size_t)yy * w + xx) * 3 + k];
            double cnt = (double)(x1 - x0) * (y1 - y0);
            for (int k = 0; k < 3; k++)
                px[(size_t)y * ow + x].c[k] = (uint8_t)(sum[k] / cnt + 0.5);
        }
    stbi_image_free(in);

    std::vector<Rgb> palette = MedianCut(px, 256);
    // Nearest palette colour, remembered per 5-bit colour cell and exact colour.
    std::vector<int> nearest(1 << 24, -1);
    std::string raw;
    raw.reserve((size_t)(ow + 1) * oh);
    for (int y = 0; y < oh; y++) {
        raw.push_back(0); // no row filter: indices are not amounts
        for (int x = 0; x < ow; x++) {
            const Rgb &p = px[(size_t)y * ow + x];
            // The key is the full 24-bit colour, so the palette is searched once per distinct
            // colour and a remembered index is exact.
            int key = p.c[0] << 16 | p.c[1] << 8 | p.c[2];
            if (nearest[key] < 0) {
                // The start value exceeds the largest possible distance, 3 * 255 * 255 = 195075.
                int best = 0, bestD = 1 << 30;
                for (size_t i = 0; i < palette.size(); i++) {
                    int d = 0;
                    for (int k = 0; k < 3; k++)
                        d += (p.c[k] - palette[i].c[k]) * (p.c[k] - palette[i].c[k]);
                    if (d < bestD) {
                        bestD = d;
                        best = (int)i;
                    }
                }
                nearest[key] = best;
            }
            raw.push_back((char)nearest[key]);
        }
    }

    int zlen = 0;
    uint8_t *z = stbi_zlib_compress((uint8_t *)raw.data(), (int)raw.size(), &zlen, 9);
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    for (uint32_t v : {(uint32_t)ow, (uint32_t)oh})
        for (int s = 24; s >= 0; s -= 8)
            ihdr.push_back((char)(v >> s));
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    ihdr += std::string("\x08\x03\x00\x00\x00", 5); // 8-bit indices, palette
    Chunk(&png, "IHDR", ihdr);
    std::string plte;
    for (const Rgb &c : palette)
        plte.append((const char *)c.c, 3);
    // PNG requires the palette before the image data.
    Chunk(&png, "PLTE", plte);
    Chunk(&png, "IDAT", std::string((const char *)z, (size_t)zlen));
    Chunk(&png, "IEND", "");
    STBIW_FREE(z);

    FILE *f = std::fopen(argv[2], "wb");
    // fclose is checked too, since buffered bytes may fail to reach the disk only then.
    if (!f || std::fwrite(png.data(), 1, png.size(), f) != png.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "png_shrink: %s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
