// xfile_test.cpp -- the X-file reader: what exporters write, text against binary, broken files
#include <charconv>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

#include "assets/mesh_file.h"
#include "core/mesh.h"
#include "xwrite.h"

namespace {

// Checks the X-file reader against a hand-written file with known results, a generated mesh read
// from both text and binary, thousands of decimals, and a table of broken files with the messages
// they must give. Apart from the missing-file test, inputs are built in memory and read under a
// made-up name that turns up in the error text. A successful load returns a mesh that the test
// hands to ReleaseMeshObject; a failed one returns null and fills the error string.
Mesh *Load(const std::string &text, std::vector<XMaterial> *mats, std::string *err)
{
    return LoadMeshFromXMemory(text.data(), text.size(), "test.x", mats, err);
}

// Frames nested with their matrices, a polygon, a corner with a second normal, a short
// material list, a material by reference, comments, templates, loose separators.
const char *kExporterFile = R"(xof 0303txt 0032
# written by hand the way exporters do it
template Frame {
 <3D82AB46-62DA-11cf-AB39-0020AF71E433>
 [...]
}
Header { 1; 0; 1; }
Material Red { 1.0;0.0;0.0;1.0;; 8.0; 0.5;0.5;0.5;; 0.0;0.0;0.0;; }
Frame Outer {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1;; }
  Frame Inner {
    Mesh Pent {
      6;
      0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;, -1;0.5;0;, 3;3;3;;   // the last one unused
      3;
      5; 0,1,2,3,4;,
      3; 0,2,1;,
      3; 1,2,3;;
      MeshNormals { 2; 0;0;-1;, 0;0;1;; 3; 5;0,0,0,0,0;, 3;1,1,1;, 3;0,0,0;; }
      MeshTextureCoords { 6; 0;0;,1;0;,1;1;,0;1;,0;0.5;,0.25;0.75;; }
      VertexDuplicationIndices { 6; 6; 0,1,2,3,4,5; }
      MeshMaterialList {
        2; 2; 0, 1;;
        { Red }
        Material { 0;0;1;0.5;; 2; 0;0;0;; 0.1;0.2;0.3;; TextureFilename { "Texture/blue.png"; } }
      }
    }
    FrameTransformMatrix { 2.0,0,0,0, 0,2.0,0,0, 0,0,2.0,0, 0,5,0,1;; }
  }
}
Mesh Loose { 3; 0 0 0 0 0 1 0 1 0 1; 3;0,1,2 }
)";

TEST(XFile, ReadsWhatExportersWrite)
{
    std::vector<XMaterial> mats;
    std::string err;
    Mesh *m = Load(kExporterFile, &mats, &err);
    ASSERT_TRUE(m) << err;

    // 6 positions, 3 more for the corners that use the second normal, 3 of the loose mesh.
    ASSERT_EQ(m->vertices.size(), 12u);
    // The pentagon becomes a fan around its first corner: 0,1,2, then 0,2,3, then 0,3,4. The face
    // 0,2,1 uses the second normal, so its corners become new vertices 6,7,8 in that order. The
    // face 1,2,3 is back on the first normal and reuses the original vertices. The loose mesh
    // follows at 9.
    const uint16_t wantIdx[] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 6, 7, 8, 1, 2, 3, 9, 10, 11};
    ASSERT_EQ(m->indices.size(), std::size(wantIdx));
    for (size_t i = 0; i < std::size(wantIdx); i++)
        EXPECT_EQ(m->indices[i], wantIdx[i]) << "index " << i;
    // The short list repeats its last entry; the loose mesh has no materials.
    const uint32_t wantAttr[] = {0, 0, 0, 1, 1, kNoMaterial};
    // One entry per triangle, not per polygon: the pentagon's three triangles share material 0,
    // and the next two faces take material 1, the second of them because the list holds just two
    // entries.
    ASSERT_EQ(m->attributes.size(), std::size(wantAttr));
    for (size_t i = 0; i < std::size(wantAttr); i++)
        EXPECT_EQ(m->attributes[i], wantAttr[i]) << "face " << i;

    // Inner scales by 2 and lifts by 5 (its matrix comes after the mesh), Outer moves by 10.
    EXPECT_TRUE((m->vertices[2].pos == Vec3{12, 7, 0}));
    // Traced for position 4: (-1, 0.5, 0) scaled by 2 is (-2, 1, 0), lifted by 5 is (-2, 6, 0),
    // moved by 10 is (8, 6, 0).
    EXPECT_TRUE((m->vertices[4].pos == Vec3{8, 6, 0}));
    EXPECT_TRUE((m->vertices[2].normal == Vec3{0, 0, -1}));
    // Vertex 7 is position 2 again for the face 0,2,1: same place and texture coordinates, other
    // normal.
    EXPECT_TRUE((m->vertices[7].pos == Vec3{12, 7, 0}));
    EXPECT_TRUE((m->vertices[7].normal == Vec3{0, 0, 1}));
    EXPECT_EQ(m->vertices[7].u, 1.0f);
    EXPECT_EQ(m->vertices[4].v, 0.5f);
    EXPECT_TRUE((m->vertices[10].pos == Vec3{0, 0, 1}));

    ASSERT_EQ(m->materialCount, 2u);
    ASSERT_EQ(mats.size(), 2u);
    EXPECT_EQ(mats[0].mat.Diffuse.r, 1.0f);
    EXPECT_EQ(mats[0].mat.Power, 8.0f);
    EXPECT_EQ(mats[0].mat.Specular.g, 0.5f);
    EXPECT_EQ(mats[0].textureFilename, "");
    EXPECT_EQ(mats[1].mat.Diffuse.a, 0.5f);
    EXPECT_EQ(mats[1].mat.Emissive.b, 0.3f);
    EXPECT_EQ(mats[1].mat.Ambient.r, 0.0f);
    EXPECT_EQ(mats[1].textureFilename, "Texture/blue.png");

    // Subsets regroup the faces by material, face order kept inside each.
    ASSERT_EQ(m->subsetCount.size(), 2u);
    EXPECT_EQ(m->subsetFirst[0], 0);
    // Three pentagon triangles give 9 indices, the other two faces 6. The loose triangle has no
    // material, so it belongs to neither subset.
    EXPECT_EQ(m->subsetCount[0], 9);
    EXPECT_EQ(m->subsetFirst[1], 9);
    EXPECT_EQ(m->subsetCount[1], 6);
    EXPECT_EQ(m->drawIndices[9], 6u);
    EXPECT_EQ(m->drawIndices[14], 3u);
    ReleaseMeshObject(m);
}

XDesc SmallMesh()
{
    // The fixed seed gives the same maze on each run. Its normal list is relied on below: 5 is (0,
    // 0, -1) and 4 is (0, 0, 1).
    XDesc d = Labyrinth(3, 7);
    // A pentagon whose first corner is shared with a triangle that uses another normal.
    uint32_t b = (uint32_t)d.positions.size();
    for (Vec3 p : {Vec3{0, 9, 0}, Vec3{1, 9, 0}, Vec3{1.5f, 9.5f, 0}, Vec3{1, 10, 0},
                   Vec3{0.1f, 10, 0.3f}}) {
        d.positions.push_back(p);
        // The writers and the reader expect one coordinate pair per position, so each new position
        // needs its own. The negative value lies outside 0..1 and must come through unclamped.
        d.uv.push_back(0.25f);
        d.uv.push_back(-3.5f);
    }
    d.faces.push_back({b, b + 1, b + 2, b + 3, b + 4});
    d.normalFaces.push_back({5, 5, 5, 5, 5});
    // All three corners are pentagon positions, but under normal 4 instead of 5, so the reader has
    // to split them into extra vertices.
    d.faces.push_back({b, b + 2, b + 4});
    d.normalFaces.push_back({4, 4, 4});
    // Labyrinth(3, ...) makes 89 faces with a material each, and the two faces added here got
    // none. Cutting 3 leaves 86 entries for 91 faces, so the last 5 depend on the reader repeating
    // the final entry.
    d.faceMaterials.resize(d.faceMaterials.size() - 3); // the rest repeat the last
    return d;
}

TEST(XFile, TextAndBinaryGiveTheSameMesh)
{
    XDesc d = SmallMesh();
    std::string text = XText(d);
    std::vector<XMaterial> tm;
    std::string err;
    Mesh *t = Load(text, &tm, &err);
    ASSERT_TRUE(t) << err;
    EXPECT_GT(t->vertices.size(), d.positions.size()) << "a corner with its own normal";
    // Widening a float to a double is exact, so the 64-bit file has to read back to the same bits
    // as the 32-bit one.
    for (bool doubles : {false, true}) {
        SCOPED_TRACE(doubles ? "64-bit floats" : "32-bit floats");
        std::string bin = XBinary(d, doubles);
        std::vector<XMaterial> bm;
        Mesh *b = Load(bin, &bm, &err);
        ASSERT_TRUE(b) << err;
        ASSERT_EQ(b->vertices.size(), t->vertices.size());
        // A byte comparison also tells -0.0 from 0.0. It needs the text writer to print enough
        // digits to bring back the same float.
        EXPECT_EQ(std::memcmp(b->vertices.data(), t->vertices.data(),
                              t->vertices.size() * sizeof(MeshVertex)),
                  0);
        EXPECT_EQ(b->indices, t->indices);
        EXPECT_EQ(b->attributes, t->attributes);
        EXPECT_EQ(b->subsetFirst, t->subsetFirst);
        EXPECT_EQ(b->subsetCount, t->subsetCount);
        EXPECT_EQ(b->drawIndices, t->drawIndices);
        ASSERT_EQ(bm.size(), tm.size());
        for (size_t i = 0; i < bm.size(); i++) {
            EXPECT_EQ(std::memcmp(&bm[i].mat, &tm[i].mat, sizeof(Material)), 0) << i;
            EXPECT_EQ(bm[i].textureFilename, tm[i].textureFilename);
        }
        ReleaseMeshObject(b);
    }
    ReleaseMeshObject(t);
}

// Decimals as exporters write them, and the awkward ones near float midpoints, must
// come out as the nearest float, as from_chars gives it.
TEST(XFile, NumbersReadToTheNearestFloat)
{
    // A fixed seed, so a failing number turns up again on the next run.
    std::mt19937 rng(4);
    // 16777217 is 2^24 + 1, halfway between the floats 16777216 and 16777218, and it appears both
    // as an integer and as a decimal. The last entry lies just below the midpoint between 1 and
    // the next float, so it must come out as 1.
    std::vector<std::string> nums = {"0.1",
                                     "-0.0",
                                     "16777217",
                                     "16777217.0",
                                     "0.000000",
                                     "2.5e14",
                                     "1.17549435e-38",
                                     "123456789012345.6",
                                     "900719925474099.3",
                                     "0.30000001192092896",
                                     "1.00000005960464477539"};
    char b[64];
    while (nums.size() < 3000) {
        // The remainder by 3 picks the way of writing, and in the second way r % 12 picks 0 to 11
        // decimals, so some numbers have no decimal point.
        uint32_t r = rng();
        double v = std::uniform_real_distribution<double>(-300, 300)(rng);
        if (r % 3 == 0)
            std::snprintf(b, sizeof b, "%f", v);
        else if (r % 3 == 1)
            std::snprintf(b, sizeof b, "%.*f", (int)(r % 12), v);
        else // a float's exact midpoint with its upper neighbour, written out in full
            std::snprintf(b, sizeof b, "%.40g",
                          ((double)(float)v + (double)std::nextafter((float)v, 1e9f)) / 2);
        nums.push_back(b);
    }
    // The numbers travel as vertex positions, three to a vertex: 3000 numbers make 1000 vertices.
    // Keep the total a multiple of 3, or the leftovers go untested.
    std::string text = "xof 0303txt 0032\nMesh {\n" + std::to_string(nums.size() / 3) + ";\n";
    for (size_t i = 0; i + 2 < nums.size(); i += 3)
        text += nums[i] + ";" + nums[i + 1] + ";" + nums[i + 2] + ";,\n";
    text += "1;3;0,1,2;;\n}\n";
    std::string err;
    Mesh *m = LoadMeshFromXMemory(text.data(), text.size(), "n.x", nullptr, &err);
    ASSERT_TRUE(m) << err;
    for (size_t i = 0; i + 2 < nums.size(); i += 3)
        for (int k = 0; k < 3; k++) {
            const std::string &n = nums[i + k];
            float want = 0;
            std::from_chars(n.data(), n.data() + n.size(), want);
            // Stepping from x to y and z relies on the three floats lying next to each other in
            // Vec3.
            float got = (&m->vertices[i / 3].pos.x)[k];
            EXPECT_EQ(std::memcmp(&got, &want, 4), 0) << n << ": " << got << " vs " << want;
        }
    ReleaseMeshObject(m);
}

std::string Repeat(const char *s, int n)
{
    std::string r;
    for (int i = 0; i < n; i++)
        r += s;
    return r;
}

// Packs 16-bit words in the machine's byte order, which matches the file format on a little-endian
// machine. A 32-bit value is given as two words, low one first: 100, 0 is 100.
std::string Bytes(std::initializer_list<uint16_t> words)
{
    std::string s;
    for (uint16_t w : words)
        s.append((const char *)&w, 2);
    return s;
}

TEST(XFile, BrokenFilesNameTheFilePlaceAndReason)
{
    const std::string tri = "3;0;0;0;,1;0;0;,0;1;0;;1;3;0,1,2;;";
    // The header is 16 bytes, so tokens start at offset 16. The name "Mesh" takes 2 + 4 + 4 = 10
    // bytes and ends at 26; the token 10 after it ends at 28. The binary cases expect these
    // offsets.
    const std::string binHead = "xof 0303bin 0032";
    std::string tooMany =
        "xof 0303txt 0032\nMesh {\n65536;\n" + Repeat("0;0;0;,", 65536) + "\n1;3;0,1,2;;\n}\n";
    std::string half = "Mesh {\n40000;\n" + Repeat("0;0;0;,", 40000) + "\n1;3;0,1,2;;\n}\n";
    std::string tooManyMerged = "xof 0303txt 0032\n" + half + half;
    // 16,385 triangles: one polygon of 16,387 corners, the fan the reader makes of it.
    std::string fan = "xof 0303txt 0032\nMesh {\n3;0;0;0;,1;0;0;,0;1;0;;\n1;\n16387;" +
                      Repeat("0,", 16386) + "0;;\n}\n";
    // No material A is defined here, yet the message wanted is the one about the limit, so the
    // reader must check the number before it looks up names.
    std::string materials = "xof 0303txt 0032\nMesh {" + tri + "\nMeshMaterialList { 257; 1; 0;;" +
                            Repeat("{ A }", 257) + "} }";
    // The header line is 17 bytes, so the size is 16777216 + 17 = 16777233, the number the message
    // must give.
    std::string big = "xof 0303txt 0032\n" + std::string(kMaxXFileBytes, ' ');
    std::string tooDeep =
        "xof 0303txt 0032\n" + Repeat("Frame{", 100) + "Mesh{" + tri + "}" + Repeat("}", 100);
    struct Case {
        const char *name;
        std::string data;
        const char *want;
    } cases[] = {
        {"empty", "", "test.x: line 1: not an X file"},
        {"not an X file", "hello, world, this is text", "not an X file"},
        {"compressed", "xof 0303tzip0032xxxxxxxx", "compressed X files are not supported"},
        {"unknown format", "xof 0303abc 0032", "unknown X file format"},
        {"no mesh", "xof 0303txt 0032\nHeader { 1; 0; 1; }\n", "the file holds no mesh"},
        {"vertices cut short", "xof 0303txt 0032\nMesh {\n3;\n0;0;0;,\n1;0;",
         "line 5: expected a number (vertex), found end of file"},
        {"face index out of range",
         "xof 0303txt 0032\nMesh {\n3;0;0;0;,1;0;0;,0;1;0;;\n1;\n3;0,1,7;;\n}",
         "line 5: face 0 uses vertex 7 of 3"},
        {"object not closed", "xof 0303txt 0032\nMesh {\n" + tri + "\n",
         "line 2: Mesh is not closed"},
        {"count beyond the file", "xof 0303txt 0032\nMesh {\n4000000000;\n}",
         "line 3: vertex count 4000000000 is more than the rest of the file can hold"},
        {"normals for other faces",
         "xof 0303txt 0032\nMesh {" + tri + "\nMeshNormals { 1; 0;0;1;; 2; 3;0,0,0;, 3;0,0,0;; } }",
         "line 3: MeshNormals gives 2 faces, the mesh has 1"},
        {"normal index out of range",
         "xof 0303txt 0032\nMesh {" + tri + "\nMeshNormals { 1; 0;0;1;; 1; 3;0,1,0;; } }",
         "face 0 uses normal 1 of 1"},
        {"texture coordinates for other vertices",
         "xof 0303txt 0032\nMesh {" + tri + "\nMeshTextureCoords { 2; 0;0;, 1;1;; } }",
         "2 texture coordinates for 3 vertices"},
        {"material index out of range",
         "xof 0303txt 0032\nMesh {" + tri + "\nMeshMaterialList { 1; 1; 3;; { A } } }",
         "face 0 uses material 3 of 1"},
        {"missing material",
         "xof 0303txt 0032\nMesh {" + tri + "\nMeshMaterialList { 2; 1; 0;; { A } } }",
         "material list declares 2 materials but gives 1"},
        {"unknown material name",
         "xof 0303txt 0032\nMesh {" + tri + "\nMeshMaterialList { 1; 1; 0;;\n{ Nowhere } } }",
         "line 4: no material named 'Nowhere'"},
        {"unterminated string",
         "xof 0303txt 0032\nMaterial M { 1;1;1;1;;0;0;0;0;;0;0;0;;\nTextureFilename { \"a.bmp; } }",
         "line 3: unterminated string"},
        {"stray character", "xof 0303txt 0032\nMesh { 3; @ }", "line 2: unexpected character 0x40"},
        {"text in place of a count", "xof 0303txt 0032\nMesh { \"three\"; }",
         "expected an integer (vertex count), found a string"},
        {"too many vertices", tooMany, "line 3: 65536 vertices; at most 65535 fit 16-bit indices"},
        {"too many vertices merged", tooManyMerged,
         "line 8: 80000 vertices; at most 65535 fit 16-bit indices"},
        {"frames too deep", tooDeep, "frames nested more than 64 deep"},
        {"too many triangles", fan, "line 5: more than 16384 triangles"},
        {"too many materials", materials, "line 3: more than 256 materials"},
        {"file too large", big, "too large: 16777233 bytes, at most 16 MB"},
        {"binary list past the end", binHead + Bytes({1, 4, 0}) + "Mesh" + Bytes({10, 7, 100, 0}),
         "byte offset 28: list of 100 elements runs past the end of the file"},
        {"binary unknown token", binHead + Bytes({1, 4, 0}) + "Mesh" + Bytes({10, 99}),
         "byte offset 28: unknown binary token 99"},
        {"binary name past the end", binHead + Bytes({1, 200, 0}) + "Mesh",
         "byte offset 16: name of 200 bytes runs past the end of the file"},
        {"binary odd byte", binHead + Bytes({1, 4, 0}) + "Mesh" + "x",
         "byte offset 26: truncated token"},
        {"binary float size", "xof 0303bin 0016", "byte offset 12: unknown float size"},
    };
    for (const Case &c : cases) {
        // Starts with one entry, so the check below proves that a failed load empties the list
        // rather than leaving it alone.
        std::vector<XMaterial> mats(1);
        std::string err;
        Mesh *m = Load(c.data, &mats, &err);
        EXPECT_FALSE(m) << c.name;
        EXPECT_TRUE(mats.empty()) << c.name;
        EXPECT_EQ(err.rfind("test.x: ", 0), 0u) << c.name << ": " << err;
        EXPECT_NE(err.find(c.want), std::string::npos) << c.name << ": " << err;
        // Null when the case passes; this frees the mesh when a load succeeds that should have
        // failed.
        ReleaseMeshObject(m);
    }
}

TEST(XFile, MissingFileNamesThePath)
{
    std::string err;
    EXPECT_FALSE(LoadMeshFromX("no/such/file.x", nullptr, &err));
    EXPECT_EQ(err.rfind("no/such/file.x: cannot open", 0), 0u) << err;
}

} // namespace
