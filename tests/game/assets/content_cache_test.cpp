// content_cache_test.cpp -- read-ahead pictures and meshes give what reading the file now gives
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "assets/content_cache.h"
#include "assets/mesh_file.h"
#include "assets/texture.h"
#include "core/image.h"
#include "platform/shared/texture.h"
#include "tests/test_files.h"
#include "xwrite.h"

namespace {

// Writes small bitmaps, PNGs and meshes to temporary files, has the cache read them ahead, and
// checks what it hands over against the bytes or a direct read. Helpers build the contents in
// memory: this one appends a 32-bit number low byte first, Bmp uses it for its header, and
// TwoMaterialQuad describes a mesh that names two textures. The tests share one cache through the
// calls PrefetchContent, then ContentProblems or a Take call, so the fixture empties it around
// each of them.
void Put32(std::string *s, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        s->push_back((char)(v >> (8 * i)));
}

// A w x h 24-bit BMP filled with one colour.
std::string Bmp(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    // BMP rows are padded to a multiple of four bytes: a width of 3 gives 9 pixel bytes and a
    // stride of 12, a width of 1 gives 3 and 4.
    int stride = (w * 3 + 3) & ~3;
    std::string s = "BM";
    // The file size is the 54 header bytes plus the padded rows; a 2 x 2 picture makes 54 + 8 * 2
    // = 70.
    Put32(&s, 54 + stride * h);
    Put32(&s, 0);
    Put32(&s, 54);
    Put32(&s, 40);
    Put32(&s, w);
    Put32(&s, h);
    // One plane and 24 bits per pixel, as two 16-bit numbers. The explicit length of 4 is needed
    // because the literal contains zero bytes, at which the string would otherwise end.
    s += std::string("\x01\x00\x18\x00", 4);
    for (int i = 0; i < 6; i++)
        Put32(&s, 0);
    for (int y = 0; y < h; y++) {
        // BMP stores each pixel as blue, green, red, so the colour arguments go out in reverse.
        for (int x = 0; x < w; x++)
            s += {(char)b, (char)g, (char)r};
        s.append(stride - w * 3, '\0');
    }
    return s;
}

// A unit square of two triangles. The first face uses material 1 and the second material 0, so
// grouping the faces by material has to change their order.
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

// The cache outlives a single test, so it is emptied before and after each one; otherwise pictures
// left by one test would count toward the budget or show up in the problems of the next.
struct ContentCache : testing::Test {
    void SetUp() override { ContentCacheClear(); }
    void TearDown() override { ContentCacheClear(); }
};

TEST_F(ContentCache, PrefetchedMeshAndItsTexturesMatchAFreshReadAndAreHandedOverOnce)
{
    std::string a = Temp("a.bmp"), b = Temp("b.bmp"), x = Temp("quad.x");
    WriteFile(a, Bmp(4, 2, 200, 10, 10));
    WriteFile(b, Bmp(2, 4, 10, 200, 10));
    WriteFile(x, XText(TwoMaterialQuad(a, b)));
    const char *list[] = {x.c_str()};
    PrefetchContent(list, 1);

    std::vector<XMaterial> cachedMats, freshMats;
    std::string error;
    Mesh *cached = TakeCachedMesh(x.c_str(), &cachedMats);
    Mesh *fresh = ReadMeshFile(x.c_str(), &freshMats, &error);
    ASSERT_TRUE(cached);
    ASSERT_TRUE(fresh) << error;
    ASSERT_EQ(cached->vertices.size(), fresh->vertices.size());
    // Compared byte for byte, without tolerance: a mesh read ahead must be the very one a direct
    // read gives.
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
    // Handed over whole: the cache keeps no second copy.
    EXPECT_EQ(TakeCachedMesh(x.c_str(), nullptr), nullptr);

    // The mesh's textures were read with it, each with its mip chain.
    for (const std::string &path : {a, b}) {
        Image img, direct;
        std::vector<Image> mips;
        ASSERT_TRUE(TakeCachedImage(path.c_str(), &img, &mips)) << path;
        std::string why;
        ASSERT_TRUE(LoadImageFile(path.c_str(), &direct, &why)) << why;
        EXPECT_EQ(img.width, direct.width);
        EXPECT_EQ(img.height, direct.height);
        EXPECT_EQ(img.rgba, direct.rgba);
        std::vector<Image> chain;
        BuildMipChain(direct, &chain);
        ASSERT_EQ(mips.size(), 2u) << path; // 4 x 2 (or 2 x 4), then 2 x 1 and 1 x 1
        for (size_t i = 0; i < chain.size(); i++) {
            EXPECT_EQ(mips[i].width, chain[i].width);
            EXPECT_EQ(mips[i].height, chain[i].height);
            EXPECT_EQ(mips[i].rgba, chain[i].rgba);
        }
        // The file is still on disk, so a false here shows that a picture already taken is gone
        // for good and is not read a second time.
        EXPECT_FALSE(TakeCachedImage(path.c_str(), &img, &mips)) << path;
    }

    // Loading once the cache has handed it over reads the file, and finishes the mesh.
    Mesh *loaded = LoadMeshFromX(x.c_str(), nullptr, &error);
    ASSERT_TRUE(loaded) << error;
    // Two subsets of three indices each. Material 0 belongs to the second face, so its indices 0,
    // 2, 3 come first in drawIndices, followed by 0, 1, 2 of the first face.
    EXPECT_EQ(loaded->subsetCount, (std::vector<int>{3, 3}));
    EXPECT_EQ(loaded->drawIndices, (std::vector<uint32_t>{0, 2, 3, 0, 1, 2}));
    ReleaseMeshObject(loaded);
}

TEST_F(ContentCache, FileChangedOrRemovedAfterReadingIsNotServedStale)
{
    std::string a = Temp("changing.bmp");
    WriteFile(a, Bmp(2, 2, 255, 0, 0));
    const char *list[] = {a.c_str()};
    PrefetchContent(list, 1);
    std::vector<ContentProblem> problems;
    ContentProblems(&problems); // read by now
    EXPECT_TRUE(problems.empty());

    WriteFile(a, Bmp(3, 2, 0, 0, 255)); // another size and colour
    Image img;
    std::vector<Image> mips;
    // A changed file still counts as a success: the caller gets the new picture, 3 wide and blue,
    // and not the red one read earlier.
    ASSERT_TRUE(TakeCachedImage(a.c_str(), &img, &mips));
    EXPECT_EQ(img.width, 3);
    EXPECT_EQ(img.rgba[0], 0);
    EXPECT_EQ(img.rgba[2], 255);

    ContentCacheClear();
    PrefetchContent(list, 1);
    // Called to wait until the reading is done. Without it the file could be removed before it was
    // read, and the test would no longer cover a picture that is cached but whose file has gone.
    ContentProblems(&problems);
    std::remove(a.c_str());
    EXPECT_FALSE(TakeCachedImage(a.c_str(), &img, &mips));
}

TEST_F(ContentCache, ProblemsNameEveryFileThatCannotBeReadAndWhy)
{
    std::string broken = Temp("broken.png"), missing = Temp("missing.bmp"),
                named = Temp("named-missing.bmp"), x = Temp("names.x"), cut = Temp("cut.x"),
                good = Temp("good.bmp");
    // The eight signature bytes are those of a real PNG, so the file is recognised as one and
    // fails only in decoding.
    WriteFile(broken, "\x89PNG\r\n\x1a\n not really");
    WriteFile(good, Bmp(2, 2, 1, 2, 3));
    WriteFile(x, XText(TwoMaterialQuad(named, good)));
    std::string text = XText(TwoMaterialQuad(good, good));
    WriteFile(cut, text.substr(0, text.find(" MeshTextureCoords"))); // the mesh left open
    // A file left behind by an earlier run would make these two paths readable, so they are
    // removed first.
    std::remove(missing.c_str());
    std::remove(named.c_str());
    const char *list[] = {broken.c_str(), missing.c_str(), x.c_str(), cut.c_str()};
    PrefetchContent(list, 4);
    std::vector<ContentProblem> problems;
    ContentProblems(&problems);
    struct Want {
        std::string path, reason;
        // True when the path was not in the list itself but was found as a texture inside a listed
        // mesh.
        bool named;
    } want[] = {
        {broken, "cannot decode the PNG", false},
        {missing, "cannot open", false},
        {cut, "not closed before the end of the file", false},
        {named, "cannot open", true},
    };
    // Exactly four: the mesh x is readable, so only the texture it names is reported, and the good
    // picture adds nothing.
    ASSERT_EQ(problems.size(), 4u);
    for (const Want &w : want) {
        auto it = std::find_if(problems.begin(), problems.end(),
                               [&](const ContentProblem &p) { return p.path == w.path; });
        ASSERT_NE(it, problems.end()) << w.path;
        // The message must begin with the path, so that it can be shown on its own.
        EXPECT_EQ(it->why.compare(0, w.path.size(), w.path), 0) << it->why;
        EXPECT_NE(it->why.find(w.reason), std::string::npos) << it->why;
        EXPECT_EQ(it->named, w.named) << w.path;
    }
    for (const std::string &f : {broken, good, x, cut})
        std::remove(f.c_str());
}

} // namespace

namespace {

TEST_F(ContentCache, PicturesTogetherBeyondTheBudgetAreRefusedNamingTheLargest)
{
    // Four pictures of the largest size fill the budget; one pixel more is too much.
    Image full;
    full.width = full.height = kMaxTextureSize;
    full.rgba.assign((size_t)kMaxTextureSize * kMaxTextureSize * 4, 0x40);
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePng(full, &png));
    std::vector<std::string> paths;
    for (int i = 0; i < 4; i++) {
        paths.push_back(Temp(("full" + std::to_string(i) + ".png").c_str()));
        WriteFile(paths.back(), std::string(png.begin(), png.end()));
    }
    static_assert((int64_t)4 * kMaxTextureSize * kMaxTextureSize == kMaxContentTexels,
                  "four of the largest pictures fill the budget");
    // The pointers are collected only after all the paths are in place, since a push_back can move
    // the strings and leave earlier c_str pointers dangling.
    std::vector<const char *> list;
    for (const std::string &p : paths)
        list.push_back(p.c_str());
    PrefetchContent(list.data(), (int)list.size());
    std::vector<ContentProblem> problems;
    ContentProblems(&problems);
    EXPECT_TRUE(problems.empty());

    paths.push_back(Temp("one_more.bmp"));
    WriteFile(paths.back(), Bmp(1, 1, 1, 2, 3));
    const char *more[] = {paths.back().c_str()};
    // The budget runs across calls: this single pixel is added to the four pictures of the first
    // call, 16777216 + 1 = 16777217.
    PrefetchContent(more, 1);
    ContentProblems(&problems);
    ASSERT_EQ(problems.size(), 1u);
    // Four pictures tie for the largest, and the one listed first is the one reported.
    EXPECT_EQ(problems[0].path, paths[0]) << "the first of the largest";
    EXPECT_TRUE(problems[0].fatal);
    EXPECT_NE(problems[0].why.find("the game's pictures together are too large: 16777217 pixels, "
                                   "at most 16777216"),
              std::string::npos)
        << problems[0].why;
    // Every picture is named, the largest first.
    size_t at = 0;
    for (const std::string &p : paths) {
        // Each search starts where the previous path was found, so the loop checks the order as
        // well as the presence: the four full pictures as listed, then the one-pixel file.
        at = problems[0].why.find(p + " (", at);
        EXPECT_NE(at, std::string::npos) << p << " in " << problems[0].why;
    }
    for (const std::string &p : paths)
        std::remove(p.c_str());
}

} // namespace
