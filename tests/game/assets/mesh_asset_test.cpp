// mesh_asset_test.cpp -- loading, drawing and releasing mesh assets on the headless device
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "assets/mesh_asset.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_gfx.h"
#include "tests/test_files.h"

namespace {

// Runs the mesh asset calls against a headless device and reads the results back from its draw
// records and live counters. Each test gets freshly written fixture files and its own device in
// the global device pointer, since the load and draw calls take no device argument. A test that
// loads an asset starts from a zeroed MeshAsset and releases it before TearDown deletes the
// device. Failing loads run in a child process because they end the process.
std::string TempDir()
{
    // One folder per process: ctest runs these tests side by side, and one rewriting
    // the fixture files while another reads them made both flaky.
    static TempFolder folder("mesh_asset_test_");
    return folder.path + "/";
}

// A 1 x 1 24-bit BMP.
std::string TinyBmp()
{
    std::string s = "BM";
    auto u32 = [&](uint32_t v) { s.append((const char *)&v, 4); };
    auto u16 = [&](uint16_t v) { s.append((const char *)&v, 2); };
    u32(58), u32(0), u32(54);
    // One pixel is 3 bytes padded to a 4-byte row, so the image size is 4 and the file size above
    // is 54 + 4 = 58; both must change along with the pixel data.
    u32(40), u32(1), u32(1), u16(1), u16(24), u32(0), u32(4), u32(2835), u32(2835), u32(0), u32(0);
    // The explicit length keeps the trailing zero, the row's padding byte, which a plain C string
    // append would drop.
    s.append("\x10\x20\x30\x00", 4);
    return s;
}

// Three materials over four faces: textured from a file that exists, one that is
// missing, none; the second material's alpha is 0.5.
std::string ThreeMaterials(const std::string &texture)
{
    // The face list 2, 0, 1, 0 is out of material order, so drawing by subset has to regroup the
    // faces.
    return "xof 0303txt 0032\nMesh {\n 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;\n"
           " 4; 3;0,1,2;, 3;0,2,3;, 3;0,3,1;, 3;1,2,3;;\n"
           " MeshMaterialList { 3; 4; 2, 0, 1, 0;;\n"
           "  Material { 0.1;0.2;0.3;1;; 5; 1;1;1;; 0;0;0;; TextureFilename { \"" +
           texture +
           "\"; } }\n"
           "  Material { 0.4;0.5;0.6;0.5;; 5; 1;1;1;; 0;0;0;; TextureFilename { \"" +
           texture +
           ".missing\"; } }\n"
           "  Material { 0.7;0.8;0.9;1;; 5; 1;1;1;; 0;0;0;; }\n"
           " }\n}\n";
}

struct AssetTest : testing::Test {
    HeadlessDevice *hd = nullptr;
    Device *saved = nullptr;
    std::string dir, tex, meshPath, plainPath;
    void SetUp() override
    {
        saved = device;
        device = CreateHeadlessDevice();
        hd = AsHeadless(device);
        dir = TempDir();
        tex = dir + "tex.bmp";
        meshPath = dir + "three.x";
        plainPath = dir + "plain.x";
        WriteFile(tex, TinyBmp());
        WriteFile(meshPath, ThreeMaterials(tex));
        WriteFile(plainPath,
                  "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n");
    }
    void TearDown() override
    {
        // The headless device goes first, while the global still points at it; then the device
        // saved in SetUp comes back.
        delete device;
        device = saved;
    }
};

TEST_F(AssetTest, LoadTakesAmbientFromDiffuseAndTexturesByTheFilesNames)
{
    MeshAsset a = {};
    LoadMesh(a, meshPath.c_str());
    ASSERT_TRUE(a.mesh);
    ASSERT_EQ(a.materialCount, 3u);
    for (uint32_t i = 0; i < 3; i++) {
        const Material &m = a.materials[i];
        EXPECT_EQ(m.Ambient.r, m.Diffuse.r);
        EXPECT_EQ(m.Ambient.g, m.Diffuse.g);
        EXPECT_EQ(m.Ambient.b, m.Diffuse.b);
        EXPECT_EQ(m.Ambient.a, m.Diffuse.a);
    }
    EXPECT_EQ(a.materials[1].Ambient.a, 0.5f);
    EXPECT_TRUE(a.textures[0]);
    EXPECT_FALSE(a.textures[1]) << "a missing texture draws untextured";
    EXPECT_FALSE(a.textures[2]);
    // Of the three materials just the first names a file that exists, so one live texture is
    // expected.
    EXPECT_EQ(hd->liveTextures, 1);
    ReleaseMesh(a);
}

TEST_F(AssetTest, DrawBySubsetAndAlphaOverrideForOneDrawOnly)
{
    MeshAsset a = {};
    LoadMesh(a, meshPath.c_str());
    CloneForProbe(a);
    ASSERT_EQ(a.materialCount, 3u);
    // Ranges are in indices, not faces: material 0 has two triangles, 2 * 3 = 6 indices from 0, so
    // material 1 starts at 6 and material 2 at 6 + 3 = 9.
    struct Want {
        int first, count;
        float alpha;
    };
    // Faces 1 and 3 are material 0, face 2 material 1, face 0 material 2.
    const Want plain[3] = {{0, 6, 1.0f}, {6, 3, 0.5f}, {9, 3, 1.0f}};
    for (int pass = 0; pass < 3; pass++) {
        // The -1 of pass 2 is never passed on, as DrawMesh takes no alpha. That pass runs last, so
        // an override left behind by the first two would show as a wrong alpha.
        float alpha = pass == 0 ? 1.0f : pass == 1 ? 0.25f : -1;
        hd->BeginScene();
        if (pass == 2)
            DrawMesh(a);
        else
            DrawMeshAlpha(a, alpha);
        // Exactly three in each pass also means that the records of the earlier scene are gone.
        ASSERT_EQ(hd->draws.size(), 3u);
        for (int i = 0; i < 3; i++) {
            const DrawRecord &r = hd->draws[i];
            SCOPED_TRACE(testing::Message() << "pass " << pass << " subset " << i);
            EXPECT_EQ(r.kind, DRAW_MESH);
            EXPECT_EQ(r.mesh, a.mesh->gpu);
            EXPECT_EQ(r.firstIndex, plain[i].first);
            EXPECT_EQ(r.indexCount, plain[i].count);
            EXPECT_EQ(r.texture, a.textures[i]);
            EXPECT_EQ(r.material.Diffuse.r, a.materials[i].Diffuse.r);
            EXPECT_EQ(r.material.Ambient.r, a.materials[i].Ambient.r);
            EXPECT_EQ(r.material.Diffuse.a, pass == 2 ? plain[i].alpha : alpha);
        }
        hd->EndScene();
    }
    EXPECT_EQ(a.materials[1].Diffuse.a, 0.5f) << "stored materials never change";
    EXPECT_EQ(hd->liveMeshes, 1) << "uploaded once per load, not per draw";
    ReleaseMesh(a);
}

TEST_F(AssetTest, MeshWithoutMaterialsDrawsNothing)
{
    MeshAsset a = {};
    LoadMesh(a, plainPath.c_str());
    ASSERT_TRUE(a.mesh);
    EXPECT_EQ(a.materialCount, 0u);
    hd->BeginScene();
    DrawMesh(a);
    DrawMeshAlpha(a, 0.5f);
    EXPECT_TRUE(hd->draws.empty());
    ReleaseMesh(a);
}

TEST_F(AssetTest, ReloadAndReleaseFreeWhatTheAssetHeld)
{
    MeshAsset a = {};
    LoadMesh(a, meshPath.c_str());
    // No release in between: the second load has to free the first mesh and texture itself, or the
    // counts would be 2.
    LoadMesh(a, meshPath.c_str());
    EXPECT_EQ(hd->liveMeshes, 1);
    EXPECT_EQ(hd->liveTextures, 1);
    LoadMesh(a, plainPath.c_str());
    EXPECT_EQ(hd->liveMeshes, 0) << "no materials: nothing to upload";
    EXPECT_EQ(hd->liveTextures, 0);
    LoadMesh(a, meshPath.c_str());
    ReleaseMesh(a);
    EXPECT_EQ(hd->liveMeshes, 0);
    EXPECT_EQ(hd->liveTextures, 0);
    EXPECT_FALSE(a.mesh);
    EXPECT_FALSE(a.materials);
    EXPECT_FALSE(a.textures);
    EXPECT_EQ(a.materialCount, 0u);
    ReleaseMesh(a); // an empty asset is left alone
    EXPECT_FALSE(a.mesh);
}

TEST_F(AssetTest, MissingOrBrokenFileStopsTheGameWithTheReadersMessage)
{
    MeshAsset a = {};
    // EXPECT_EXIT runs the load in a child process, so the exit does not end the test run. The
    // pattern is matched against the child's stderr.
    EXPECT_EXIT(LoadMesh(a, (dir + "nowhere.x").c_str()), testing::ExitedWithCode(1),
                "nowhere.x: cannot open");
    std::string broken = dir + "broken.x";
    WriteFile(broken, "xof 0303txt 0032\nMesh {\n 3; 0;0;0;, 1;0;0;, 0;1;0;;\n 1; 3;0,1,9;;\n}\n");
    EXPECT_EXIT(LoadMesh(a, broken.c_str()), testing::ExitedWithCode(1),
                "broken.x: line 4: face 0 uses vertex 9 of 3");
}

} // namespace
