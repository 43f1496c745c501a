// readahead_test.cpp -- without a reader thread (the browser), the read-ahead runs one
// file per step, a mesh's textures right after it, and serves what the files hold
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "assets/content_cache.h"
#include "assets/texture.h"
#include "core/image.h"
#include "game.h"
#include "tests/test_files.h"
#include "xwrite.h"

namespace {

// A 24-bit BMP of w x h in one colour.
void WriteBmp(const std::string &path, int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    int stride = (w * 3 + 3) & ~3;
    std::string s = "BM";
    auto put32 = [&s](uint32_t v) {
        for (int i = 0; i < 4; i++)
            s.push_back((char)(v >> (8 * i)));
    };
    put32(54 + stride * h);
    put32(0);
    put32(54);
    put32(40);
    put32(w);
    put32(h);
    s += std::string("\x01\x00\x18\x00", 4);
    for (int i = 0; i < 6; i++)
        put32(0);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++)
            s += {(char)b, (char)g, (char)r};
        s.append(stride - w * 3, '\0');
    }
    WriteFile(path, s);
}

TEST(ReadAheadStep, OneFilePerStepTheMeshTexturesNextThenNothingLeft)
{
    ContentCacheClear();
    std::string a = Temp("a.bmp"), b = Temp("b.bmp"), x = Temp("quad.x");
    std::string lone = Temp("lone.bmp");
    WriteBmp(a, 4, 2, 200, 10, 10);
    WriteBmp(b, 2, 4, 10, 200, 10);
    WriteBmp(lone, 2, 2, 1, 2, 3);
    XDesc d;
    d.positions = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    d.faces = {{0, 1, 2}, {0, 2, 3}};
    d.uv = {0, 0, 1, 0, 1, 1, 0, 1};
    d.faceMaterials = {1, 0};
    d.materials = {{{1, 0, 0, 1}, 5, {1, 1, 1}, {0, 0, 0}, a},
                   {{0, 1, 0, 1}, 8, {0, 0, 0}, {0, 0, 0}, b}};
    ASSERT_NO_FATAL_FAILURE(WriteFile(x, XText(d)));

    EXPECT_FALSE(ContentReadAheadStep()); // nothing queued
    const char *list[] = {x.c_str(), lone.c_str()};
    PrefetchContent(list, 2);
    int steps = 0;
    while (ContentReadAheadStep())
        steps++;
    // The mesh, its two textures (queued as it was read), the lone picture.
    EXPECT_EQ(steps, 4);
    for (const std::string &path : {a, b, lone}) {
        Image img, direct;
        std::vector<Image> mips;
        ASSERT_TRUE(TakeCachedImage(path.c_str(), &img, &mips)) << path;
        std::string error;
        ASSERT_TRUE(LoadImageFile(path.c_str(), &direct, &error)) << error;
        EXPECT_EQ(img.rgba, direct.rgba) << path;
        // Only the mesh's textures come with their mip chains.
        EXPECT_EQ(!mips.empty(), path != lone) << path;
    }
    std::vector<XMaterial> mats;
    Mesh *m = TakeCachedMesh(x.c_str(), &mats);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->indices.size(), 6u);
    delete m;
    EXPECT_FALSE(ContentReadAheadStep());
    ContentCacheClear();
    for (const std::string &p : {a, b, x, lone})
        std::remove(p.c_str());
}

} // namespace
