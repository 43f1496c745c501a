// intersect_test.cpp -- ray against mesh: grid and tree give exactly what the loop over all faces
// gives
#include <cmath>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

#include "assets/mesh_file.h"
#include "core/mesh.h"
#include "xwrite.h"

namespace {

// Casts rays at meshes and requires IntersectMesh to agree with IntersectMeshAllFaces, which
// serves as the reference. One test checks both against answers worked out by hand; the others
// pass a mesh to CompareOnMesh, which casts seeded random rays and compares hit, face, distance
// and edges bit for bit. Meshes come from text through this helper, or from the stage map files,
// and each caller releases its own. A failed load is only recorded here, because ASSERT cannot be
// used in a function that returns a value, so callers check the pointer themselves.
Mesh *LoadText(const std::string &text)
{
    std::string err;
    Mesh *m = LoadMeshFromXMemory(text.data(), text.size(), "test.x", nullptr, &err);
    EXPECT_TRUE(m) << err;
    return m;
}

// Two unit squares at z = 1 and z = 0 and a copy of the second; the far one listed first.
const char *kPlates = R"(xof 0303txt 0032
Mesh {
 8;
 0;0;1;, 1;0;1;, 1;1;1;, 0;1;1;,
 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;
 3;
 4; 0,1,2,3;,
 4; 4,5,6,7;,
 4; 4,5,6,7;;
}
)";

// Each square becomes two triangles: faces 0 and 1 lie at z = 1, 2 and 3 at z = 0, and 4 and 5
// repeat 2 and 3. A ray from z = -1 at (0.75, 0.25) meets faces 2 and 4 at distance 1 and face 0
// at 2, so the answer is face 2. With a direction of length 4 the same hit is at 0.25.
TEST(Intersect, NearestBothSidedHitWithTheLowerFaceOnTies)
{
    Mesh *m = LoadText(kPlates);
    ASSERT_TRUE(m);
    struct Case {
        const char *name;
        Vec3 o, d;
        bool hit;
        uint32_t face;
        float dist;
    } cases[] = {
        {"nearest wins over file order", {0.75f, 0.25f, -1}, {0, 0, 1}, true, 2, 1},
        {"tie on the same square: lower face", {0.75f, 0.5f, -2}, {0, 0, 1}, true, 2, 2},
        {"back side counts", {0.75f, 0.25f, 2}, {0, 0, -1}, true, 0, 1},
        {"distance in multiples of |dir|", {0.75f, 0.25f, -1}, {0, 0, 4}, true, 2, 0.25f},
        {"behind the origin is no hit", {0.75f, 0.25f, 5}, {0, 0, 1}, false, 0, 0},
        {"beside the squares", {2, 2, -1}, {0, 0, 1}, false, 0, 0},
        {"in the plane of a square", {-1, 0.5f, 0}, {1, 0, 0}, false, 0, 0},
        {"on an edge counts", {1, 0.5f, -1}, {0, 0, 1}, true, 2, 1},
        {"from on the surface: distance 0", {0.75f, 0.25f, 1}, {0, 0, 1}, true, 0, 0},
        {"zero direction", {0.5f, 0.5f, -1}, {0, 0, 0}, false, 0, 0},
    };
    for (const Case &c : cases) {
        for (bool accel : {true, false}) {
            // Starting values that no case expects, so a hit that leaves the face or distance
            // unwritten fails the comparison.
            uint32_t face = 99;
            float dist = -5;
            bool hit = accel ? IntersectMesh(m, c.o, c.d, &face, &dist)
                             : IntersectMeshAllFaces(m, c.o, c.d, &face, &dist);
            EXPECT_EQ(hit, c.hit) << c.name << (accel ? " (tree)" : " (loop)");
            if (hit && c.hit) {
                EXPECT_EQ(face, c.face) << c.name;
                EXPECT_EQ(dist, c.dist) << c.name;
            }
        }
    }
    ReleaseMeshObject(m);
}

// Rays of every kind a game casts: random, axis-aligned from points on wall planes,
// short unnormalised ones (a scaled world), through a rotated world.
void CompareOnMesh(const Mesh *m, uint32_t seed, int rays)
{
    // The bounding box starts inside out, so the first vertex sets both corners.
    Vec3 lo = {INFINITY, INFINITY, INFINITY}, hi = {-INFINITY, -INFINITY, -INFINITY};
    for (const MeshVertex &v : m->vertices) {
        lo = {std::min(lo.x, v.pos.x), std::min(lo.y, v.pos.y), std::min(lo.z, v.pos.z)};
        hi = {std::max(hi.x, v.pos.x), std::max(hi.y, v.pos.y), std::max(hi.z, v.pos.z)};
    }
    // A fixed seed repeats the same rays on every run, so the ray number in a failure message is
    // enough to find it again. The lambda holds the generator by reference, so each draw moves it
    // on.
    std::mt19937 rng(seed);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    Mat4 world = MatrixRotationY(0.3f) * MatrixScaling(8, 8, 8) * MatrixTranslation(5, -2, 7);
    Mat4 inverse;
    ASSERT_TRUE(MatrixInverse(&inverse, world));
    int hits = 0;
    for (int i = 0; i < rays; i++) {
        Vec3 o = {uni(lo.x - 2, hi.x + 2), uni(lo.y - 1, hi.y + 1), uni(lo.z - 2, hi.z + 2)};
        Vec3 d = Vec3Normalize({uni(-1, 1), uni(-1, 1), uni(-1, 1)});
        // A remainder of 0 has no case and keeps the random ray made above, so each kind gets
        // about a sixth of the rays.
        switch (i % 6) {
        case 1: { // axis-aligned from a whole-number point (on the walls' planes)
            // x and z are rounded to whole numbers and y to halves: 1.3 becomes round(2.6) / 2 =
            // 1.5. Such rays run along faces and through shared edges, where ties and grazing hits
            // occur.
            o = {std::round(o.x), std::round(o.y * 2) / 2, std::round(o.z)};
            Vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
            d = axes[rng() % 6];
            break;
        }
        case 2: // horizontal, as the wall probes cast
            // With a direction only 0.125 long, distances come out eight times the length in mesh
            // units, which catches code that assumes a unit direction.
            d = Vec3Normalize({d.x, 0, d.z}) * 0.125f;
            break;
        case 3: // a world ray brought into the mesh's space
            // Going through the world matrix and back leaves small rounding errors, so the ray is
            // no longer as tidy as the one drawn.
            o = Vec3TransformCoord(Vec3TransformCoord(o, world), inverse);
            d = Vec3TransformNormal(Vec3TransformNormal(d, world), inverse);
            break;
        case 4: // from a vertex
            // Faces that share this vertex can all be hit at distance 0, which puts the lower-face
            // rule to the test.
            o = m->vertices[rng() % m->vertices.size()].pos;
            break;
        case 5: { // from far outside, toward a point inside
            Vec3 size = hi - lo;
            // The factors from -3 to 4 place the origin up to three box sizes beyond either side,
            // while the target stays within the box.
            o = {lo.x + size.x * uni(-3, 4), lo.y + size.y * uni(-3, 4),
                 lo.z + size.z * uni(-3, 4)};
            Vec3 at = {uni(lo.x, hi.x), uni(lo.y, hi.y), uni(lo.z, hi.z)};
            d = Vec3Normalize(at - o);
            break;
        }
        }
        uint32_t fa = 0, fb = 0;
        float ta = 0, tb = 0;
        Vec3 e[2], eb[2];
        bool ha = IntersectMesh(m, o, d, &fa, &ta, &e[0], &e[1]);
        bool hb = IntersectMeshAllFaces(m, o, d, &fb, &tb, &eb[0], &eb[1]);
        ASSERT_EQ(ha, hb) << "ray " << i;
        if (ha) {
            hits++;
            ASSERT_EQ(fa, fb) << "ray " << i;
            // Compares the bits, not the values: the faster search must arrive at the same float,
            // with no tolerance.
            ASSERT_EQ(std::memcmp(&ta, &tb, 4), 0) << "ray " << i << ": " << ta << " vs " << tb;
            // The edges are the hit face's own, as the loop computes them.
            Vec3 p0 = m->vertices[m->indices[3 * fa]].pos;
            // A face has three consecutive indices, and its edges run from its first corner to the
            // second and to the third.
            Vec3 want[2] = {m->vertices[m->indices[3 * fa + 1]].pos - p0,
                            m->vertices[m->indices[3 * fa + 2]].pos - p0};
            ASSERT_EQ(std::memcmp(e, want, sizeof want), 0) << "ray " << i;
            ASSERT_EQ(std::memcmp(eb, want, sizeof want), 0) << "ray " << i;
        }
    }
    // Two searches that both miss agree trivially, so more than a twentieth of the rays must hit:
    // over 1000 of 20000, or over 250 of 5000.
    EXPECT_GT(hits, rays / 20) << "too few rays hit for the comparison to mean much";
}

TEST(Intersect, GridMatchesTheLoopOverAllFacesOnALabyrinth)
{
    Mesh *m = LoadText(XText(Labyrinth(16, 3)));
    ASSERT_TRUE(m);
    ASSERT_GT(m->FaceCount(), 2000u);
    // A failed ASSERT inside returns only from CompareOnMesh, so the mesh is still released below.
    CompareOnMesh(m, 1, 20000);
    ReleaseMeshObject(m);
}

// Big triangles through one another: too crowded for the grid, so the tree answers.
TEST(Intersect, TreeMatchesTheLoopOverAllFacesOnATriangleSoup)
{
    std::mt19937 rng(9);
    XDesc d;
    // 600 triangles with corners anywhere in a cube of side 100. No corners are shared: face 2
    // uses positions 6, 7 and 8.
    for (uint32_t i = 0; i < 600; i++) {
        for (int k = 0; k < 3; k++) {
            float r[3];
            for (float &c : r)
                c = std::uniform_real_distribution<float>(0, 100)(rng);
            d.positions.push_back({r[0], r[1], r[2]});
        }
        d.faces.push_back({3 * i, 3 * i + 1, 3 * i + 2});
    }
    Mesh *m = LoadText(XText(d));
    ASSERT_TRUE(m);
    CompareOnMesh(m, 2, 20000);
    ReleaseMeshObject(m);
}

TEST(Intersect, TreeMatchesTheLoopOverAllFacesOnTheStageMaps)
{
    const char *maps[] = {"map1-00.x", "map2-00.x",  "map2-01.x", "map2-02.x",
                          "map4-00.x", "map4-01.x",  "map4-02.x", "fallblock.x",
                          "woodbox.x", "metalbox.x", "door.x"};
    int found = 0;
    for (const char *name : maps) {
        // Maps that cannot be opened are passed over, and the test is skipped only if none is
        // there. One that opens but does not load is a failure.
        std::string path = std::string(QM_GAME_DIR) + "/XFile/" + name;
        if (!std::ifstream(path))
            continue;
        found++;
        std::string err;
        Mesh *m = LoadMeshFromX(path.c_str(), nullptr, &err);
        ASSERT_TRUE(m) << err;
        // Adds the map's name to failures reported from inside CompareOnMesh, which does not know
        // it.
        SCOPED_TRACE(name);
        // The running count doubles as the seed, so each map gets different rays; a map's seed
        // therefore depends on how many before it were present.
        CompareOnMesh(m, found, 5000);
        ReleaseMeshObject(m);
    }
    if (found == 0)
        GTEST_SKIP() << "no stage maps in " << QM_GAME_DIR << "/XFile yet";
}

} // namespace
