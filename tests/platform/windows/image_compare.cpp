// image_compare.cpp -- how far two pictures of the same size differ, channel by channel
//
// image_compare A.png B.png MAX_MEAN MAX_P99 [MAX_ANY [DIFF.png]]: prints the mean, the
// 99th percentile and the largest difference over every colour channel of every pixel,
// in 1/255 steps, and fails when one is above its limit. DIFF.png shows where they
// differ (eight times the difference).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/image.h"

static bool ReadPicture(const char *path, Image *out, std::string *why)
{
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                               std::istreambuf_iterator<char>());
    return LoadImageMemory(bytes.data(), bytes.size(), path, out, why);
}

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: image_compare A.png B.png MAX_MEAN MAX_P99 [MAX_ANY]\n");
        return 2;
    }
    Image a, b;
    std::string why;
    if (!ReadPicture(argv[1], &a, &why) || !ReadPicture(argv[2], &b, &why)) {
        std::fprintf(stderr, "image_compare: %s\n", why.c_str());
        return 2;
    }
    if (a.width != b.width || a.height != b.height) {
        std::fprintf(stderr, "image_compare: %dx%d against %dx%d\n", a.width, a.height, b.width,
                     b.height);
        return 1;
    }
    long histogram[256] = {};
    long count = 0;
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); i++) {
        if (i % 4 == 3)
            continue; // alpha: the frames have none
        int d = std::abs((int)a.rgba[i] - (int)b.rgba[i]);
        histogram[d]++;
        sum += d;
        count++;
    }
    int p99 = 0, largest = 0;
    long seen = 0;
    for (int d = 0; d < 256; d++) {
        if (histogram[d])
            largest = d;
        seen += histogram[d];
        if (seen < count * 0.99)
            p99 = d + 1;
    }
    if (argc > 6) {
        Image diff = a;
        for (size_t i = 0; i < a.rgba.size(); i++) {
            int d = std::abs((int)a.rgba[i] - (int)b.rgba[i]) * 8;
            diff.rgba[i] = i % 4 == 3 ? 255 : (uint8_t)(d > 255 ? 255 : d);
        }
        std::vector<uint8_t> png;
        if (EncodePng(diff, &png))
            std::ofstream(argv[6], std::ios::binary).write((const char *)png.data(), png.size());
    }
    double mean = sum / (double)count;
    std::printf("%s: mean %.3f, 99th percentile %d, largest %d (of 255)\n", argv[2], mean, p99,
                largest);
    double maxMean = std::atof(argv[3]);
    int maxP99 = std::atoi(argv[4]), maxAny = argc > 5 ? std::atoi(argv[5]) : 255;
    return mean <= maxMean && p99 <= maxP99 && largest <= maxAny ? 0 : 1;
}
