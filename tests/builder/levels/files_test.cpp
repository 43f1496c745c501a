// The built X files, read back through the game's own reader.
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "assets/mesh_file.h"
#include "builder/content.h"
#include "core/mesh.h"

// Checks the built mesh files by loading them through the game's reader. The first test wants
// faces, materials and known texture names from each listed mesh, and the second casts rays down
// through the map files to find the floor under fixed places. The last test runs the mesh builder
// into two separate directories and compares the results byte by byte. The two name tables drive
// the loops: a mesh left out of the first goes unchecked, while a texture left out of the second
// fails any mesh that uses it.
static const char *const meshFiles[] = {
    "map1-00.x",       "map2-00.x",       "map2-01.x",       "map2-02.x",       "map4-00.x",
    "map4-01.x",       "map4-02.x",       "fallblock.x",     "woodbox.x",       "woodbox_burn.x",
    "metalbox.x",      "candlestand.x",   "door.x",          "rope.x",          "doragon_body.x",
    "doragon_head.x",  "doragon_tail.x",  "doragon_Lfoot.x", "doragon_Rfoot.x", "doragon_Lhand.x",
    "doragon_Rhand.x", "doragon_Lwing.x", "doragon_Rwing.x", "doragon_jaw.x"};

static const char *const textureNames[] = {
    "stone_floor",    "stone_wall", "sand_floor", "sand_wall", "plank_floor",
    "timber_wall",    "iron_plate", "exit_dark",  "door",      "wood_box",
    "wood_box_burnt", "metal_box",  "fall_block", "rope",      "candlestand"};

// A failed load is recorded with the reader's message but does not stop the test, so callers must
// skip a null result. A mesh that did load belongs to the caller, who hands it to
// ReleaseMeshObject. The ground test passes null for mats because it needs the geometry only.
static Mesh *Load(const char *name, std::vector<XMaterial> *mats)
{
    std::string path = std::string(QM_GAME_DIR) + "/XFile/" + name, err;
    Mesh *m = LoadMeshFromX(path.c_str(), mats, &err);
    EXPECT_TRUE(m) << err;
    return m;
}

TEST(Files, EveryMeshLoadsWithMaterialsAndFitsTheProbeLayout)
{
    for (const char *name : meshFiles) {
        std::vector<XMaterial> mats;
        Mesh *m = Load(name, &mats);
        if (!m)
            continue;
        EXPECT_GT(m->FaceCount(), 0u) << name;
        // With at most 65535 vertices the highest index is 65534, which fits 16 bits.
        EXPECT_LE(m->vertices.size(), 65535u) << name;
        EXPECT_GE(mats.size(), 1u) << name;
        for (const XMaterial &x : mats) {
            // A material without a texture is allowed; one that names a texture must match the
            // whole path, such as Texture/rope.png.
            if (x.textureFilename.empty())
                continue;
            bool known = false;
            for (const char *t : textureNames)
                known = known || x.textureFilename == std::string("Texture/") + t + ".png";
            EXPECT_TRUE(known) << name << " names " << x.textureFilename;
        }
        ReleaseMeshObject(m);
    }
}

// Each start, candle and door stands on a floor at its height, found as the ground probe
// finds it: a ray down from one unit above, in each map slot's own space (scale 8).
TEST(Files, GroundUnderStartsCandlesAndDoorsIsAtTheirHeight)
{
    struct Place {
        // Entries not listed are null, which is how the stage 1 rows get by with one file; the
        // loop below skips them.
        const char *maps[3];
        const char *what;
        float x, y, z;
    } places[] = {
        {{"map1-00.x"}, "stage 1 start", 0, 0, -30},
        {{"map1-00.x"}, "stage 1 candle 2", -12, 0, 35},
        {{"map1-00.x"}, "stage 1 door", 0, 0, 41.1f},
        {{"map2-00.x", "map2-01.x", "map2-02.x"}, "stage 2 candle 1", -6, 0, 6},
        {{"map2-00.x", "map2-01.x", "map2-02.x"}, "stage 2 candle 2", 4, 12, 18},
        {{"map2-00.x", "map2-01.x", "map2-02.x"}, "stage 2 door", 0, 8, 41.1f},
        {{"map4-00.x", "map4-01.x", "map4-02.x"}, "stage 3 start", 2, 8, -30},
        {{"map4-00.x", "map4-01.x", "map4-02.x"}, "stage 3 candle 1", -16, 12, -4},
        {{"map4-00.x", "map4-01.x", "map4-02.x"}, "stage 3 candle 2", 12, 0, -8},
        {{"map4-00.x", "map4-01.x", "map4-02.x"}, "stage 3 door", 28, 16, 41.1f},
    };
    for (const Place &p : places) {
        // Stays at 1e9 when no slot is hit, so a place without a floor fails the comparison.
        float best = 1e9f;
        for (const char *name : p.maps) {
            if (!name)
                continue;
            Mesh *m = Load(name, nullptr);
            if (!m)
                continue;
            uint32_t face;
            float dist;
            // Origin and direction are both divided by 8, so the distance still counts world
            // units. At height 12 the ray starts at 13 / 8 = 1.625 and meets the floor at 1.5
            // after one step of 0.125, giving exactly 1.
            if (IntersectMesh(m, {p.x / 8, (p.y + 1) / 8, p.z / 8}, {0, -1.0f / 8, 0}, &face,
                              &dist) &&
                dist < best)
                best = dist;
            ReleaseMeshObject(m);
        }
        EXPECT_EQ(best, 1.0f) << p.what;
    }
}

// The builder writes the same bytes every time.
TEST(Files, TwoBuildsWriteTheSameBytes)
{
    std::string a = std::string(QM_GAME_DIR) + "/../content-twice-a",
                b = std::string(QM_GAME_DIR) + "/../content-twice-b";
    for (const std::string &d : {a, b}) {
        // The result is ignored because the directory may remain from an earlier run.
        mkdir(d.c_str(), 0755);
        mkdir((d + "/XFile").c_str(), 0755);
        ASSERT_TRUE(BuildMeshes(d));
    }
    for (const char *name : meshFiles) {
        std::ifstream fa(a + "/XFile/" + name, std::ios::binary),
            fb(b + "/XFile/" + name, std::ios::binary);
        std::string sa((std::istreambuf_iterator<char>(fa)), std::istreambuf_iterator<char>());
        std::string sb((std::istreambuf_iterator<char>(fb)), std::istreambuf_iterator<char>());
        // A file that cannot be opened reads as empty, and two of those would compare equal.
        EXPECT_FALSE(sa.empty()) << name;
        EXPECT_TRUE(sa == sb) << name;
    }
}
