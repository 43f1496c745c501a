// content_cache_test.cpp -- read-ahead pictures and meshes give what reading the file now gives
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "assets/content_cache.h"
#include "assets/mesh_file.h"
#include "assets/texture.h"
#include "core/image.h"
#include "platform/texture.h"
#include "xwrite.h"

namespace {

std::string TempPath(const char *name)
{
    // Per process: other test runs may use the same temporary folder at the same time.
    return testing::TempDir() + "qm_cache_" + std::to_string(getpid()) + "_" + name;
}

// Opening with "wb" empties an existing file, so a second call on the same path replaces its
// content. The ASSERT needs a void function and leaves only this helper, not the test that called
// it.
void WriteBytes(const std::string &path, const std::string &bytes)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void Put32(std::string *s, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        s->push_back((char)(v >> (8 * i)));
}

// A w x h 24-bit BMP filled with one colour.
std::string Bmp(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    // BMP rows are padded to a multiple of 4 bytes: 2 pixels take 6 bytes and become 8, 3 take 9
    // and become 12, 4 fill 12 exactly.
    int stride = (w * 3 + 3) & ~3;
    std::string s = "BM";
    // 54 is the 14-byte file header plus the 40-byte info header; it is also the offset of the
    // pixels, written two fields on.
    Put32(&s, 54 + stride * h);
    Put32(&s, 0);
    Put32(&s, 54);
    Put32(&s, 40);
    Put32(&s, w);
    Put32(&s, h);
    // One plane and 24 bits per pixel, as two 16-bit fields. The explicit length is needed because
    // the literal holds zero bytes, at which a plain C string would end.
    s += std::string("\x01\x00\x18\x00", 4);
    for (int i = 0; i < 6; i++)
        Put32(&s, 0);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++)
            s += {(char)b, (char)g, (char)r};
        s.append(stride - w * 3, '\0');
    }
    return s;
}

// The first triangle uses material 1 and the second material 0, so a loader that groups triangles
// by material has to reorder them.
XDesc TwoMaterialQuad(const std::string &texA, const std::string &texB)
{
    XDesc d;
    d.positions = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    d.faces = {{0, 1, 2}, {0, 2, 3}};
    d.uv = {0, 0, 1, 0, 1, 1, 0, 1};
    d.faceMaterials = {1, 0};
    d.materials = {{{1, 0, 0, 1}, 5, {1, 1, 1}, {0, 0, 0}, texA},
                   {{0, 1, 0, 1}, 8, {0, 0, 0}, {0, 0, 0}, texB}};
    return d;
}

// The cache is shared by the whole process, so it is emptied on both sides of each test; otherwise
// one test's prefetched files could satisfy another's lookup.
struct ContentCache : testing::Test {
    void SetUp() override { ContentCacheClear(); }
    void TearDown() override { ContentCacheClear(); }
};

TEST_F(ContentCache, PrefetchedMeshAndItsTexturesMatchAFreshRead)
{
    std::string a = TempPath("a.bmp"), b = TempPath("b.bmp"), x = TempPath("quad.x");
    WriteBytes(a, Bmp(4, 2, 200, 10, 10));
    WriteBytes(b, Bmp(2, 4, 10, 200, 10));
    // The mesh file carries the full texture paths, so prefetching the mesh alone is enough to
    // lead to both pictures.
    WriteBytes(x, XText(TwoMaterialQuad(a, b)));
    const char *list[] = {x.c_str()};
    PrefetchContent(list, 1);

    std::vector<XMaterial> cachedMats, freshMats;
    std::string error;
    Mesh *cached = CachedMesh(x.c_str(), &cachedMats);
    Mesh *fresh = ReadMeshFromX(x.c_str(), &freshMats, &error);
    ASSERT_TRUE(cached);
    ASSERT_TRUE(fresh) << error;
    ASSERT_EQ(cached->vertices.size(), fresh->vertices.size());
    // Compared byte for byte, so even a rounding difference in a float would show.
    EXPECT_EQ(0, std::memcmp(cached->vertices.data(), fresh->vertices.data(),
                             fresh->vertices.size() * sizeof(MeshVertex)));
    EXPECT_EQ(cached->indices, fresh->indices);
    EXPECT_EQ(cached->attributes, fresh->attributes);
    EXPECT_EQ(cached->materialCount, fresh->materialCount);
    ASSERT_EQ(cachedMats.size(), 2u);
    EXPECT_EQ(cachedMats[0].textureFilename, a);
    EXPECT_EQ(0, std::memcmp(&cachedMats[1].mat, &freshMats[1].mat, sizeof(Material)));
    delete cached;
    delete fresh;

    // The mesh's textures were read with it, each with its mip chain.
    for (const std::string &path : {a, b}) {
        const std::vector<Image> *mips = nullptr;
        const Image *img = CachedImage(path.c_str(), &mips);
        Image direct;
        ASSERT_TRUE(img) << path;
        ASSERT_TRUE(ReadImageFile(path.c_str(), &direct, nullptr));
        EXPECT_EQ(img->width, direct.width);
        EXPECT_EQ(img->height, direct.height);
        EXPECT_EQ(img->rgba, direct.rgba);
        std::vector<Image> chain;
        BuildMipChain(direct, &chain);
        ASSERT_TRUE(mips) << path;
        ASSERT_EQ(mips->size(), 2u) << path; // 4 x 2 (or 2 x 4), then 2 x 1 and 1 x 1
        for (size_t i = 0; i < chain.size(); i++) {
            EXPECT_EQ((*mips)[i].width, chain[i].width);
            EXPECT_EQ((*mips)[i].height, chain[i].height);
            EXPECT_EQ((*mips)[i].rgba, chain[i].rgba);
        }
    }

    // Loading through the cache finishes the mesh as a fresh load does.
    Mesh *loaded = LoadMeshFromX(x.c_str(), nullptr, &error);
    ASSERT_TRUE(loaded) << error;
    // The counts are in indices, three for each material's one triangle. Material 0 comes first,
    // so the second face (0, 2, 3) is drawn before the first (0, 1, 2).
    EXPECT_EQ(loaded->subsetCount, (std::vector<int>{3, 3}));
    EXPECT_EQ(loaded->drawIndices, (std::vector<uint32_t>{0, 2, 3, 0, 1, 2}));
    ReleaseMeshObject(loaded);
}

TEST_F(ContentCache, FileChangedOrRemovedAfterReadingIsNotServedStale)
{
    std::string a = TempPath("changing.bmp");
    WriteBytes(a, Bmp(2, 2, 255, 0, 0));
    const char *list[] = {a.c_str()};
    PrefetchContent(list, 1);
    const Image *first = CachedImage(a.c_str());
    ASSERT_TRUE(first);
    // The first picture is read only before the file is rewritten; afterwards the test looks it up
    // again rather than relying on the old pointer.
    EXPECT_EQ(first->rgba[0], 255);

    // The file grows from 70 to 78 bytes (rows of 8, then of 12), so the change shows in its
    // length even if both writes get the same timestamp.
    WriteBytes(a, Bmp(3, 2, 0, 0, 255)); // another size and colour
    const Image *second = CachedImage(a.c_str());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->width, 3);
    EXPECT_EQ(second->rgba[0], 0);
    EXPECT_EQ(second->rgba[2], 255);
    Image viaLoader;
    ASSERT_TRUE(LoadImageFile(a.c_str(), &viaLoader, nullptr));
    EXPECT_EQ(viaLoader.rgba, second->rgba);

    // With the file gone the lookup must give null, not the last picture read, and the loader must
    // give the reason with the path in front.
    std::remove(a.c_str());
    EXPECT_EQ(CachedImage(a.c_str()), nullptr);
    std::string why;
    EXPECT_FALSE(LoadImageFile(a.c_str(), &viaLoader, &why));
    EXPECT_EQ(why, a + ": cannot open the file");
}

TEST_F(ContentCache, OnlyPrefetchedFilesAreCached)
{
    std::string a = TempPath("plain.bmp"), broken = TempPath("broken.png");
    WriteBytes(a, Bmp(2, 2, 1, 2, 3));
    // The first eight bytes are the PNG signature, so the content looks like a PNG at its start
    // and fails only beyond that.
    WriteBytes(broken, "\x89PNG\r\n\x1a\n not really");
    const char *list[] = {broken.c_str()};
    PrefetchContent(list, 1);
    // The file exists and is sound, but was not in the list: a lookup does not read a file that
    // was never prefetched.
    EXPECT_EQ(CachedImage(a.c_str()), nullptr);
    // A broken file is not kept; the loader reads it again and says why.
    EXPECT_EQ(CachedImage(broken.c_str()), nullptr);
    Image img;
    std::string why;
    EXPECT_FALSE(LoadImageFile(broken.c_str(), &img, &why));
    // rfind from position 0 is a "starts with" test; the wording after the path is left open.
    EXPECT_EQ(why.rfind(broken + ": ", 0), 0u) << why;
}

} // namespace
