// meshes.cpp -- the stages, props and the dragon as X files
#include "builder/content.h"
#include "builder/layout.h"
#include "builder/props.h"

// `scale` sizes the mesh; `drawnAt` is the world scaling the game draws it with (the
// maps, the door, the boxes and the block at 8; the candle stands, the rope and the
// dragon at 1), which its normals' length must match.
static bool Write(const std::string &gameDir, const char *name, XMeshData &m, float scale,
                  float drawnAt)
{
    ScaleMesh(m, scale);
    ScaleNormals(m, drawnAt);
    return WriteXFile(gameDir + "/XFile/" + name, m);
}

bool BuildMeshes(const std::string &gameDir)
{
    bool ok = true;
    struct {
        void (*layout)(Layout &);
        const char *files[3];
    } stages[] = {{Stage1Layout, {"map1-00.x", nullptr, nullptr}},
                  {Stage2Layout, {"map2-00.x", "map2-01.x", "map2-02.x"}},
                  {Stage3Layout, {"map4-00.x", "map4-01.x", "map4-02.x"}}};
    for (auto &st : stages) {
        Layout l;
        st.layout(l);
        XMeshData slots[3];
        BuildLayoutMeshes(l, slots);
        for (int s = 0; s < 3; s++)
            if (st.files[s])
                ok = Write(gameDir, st.files[s], slots[s], 1.0f / 8, 8) && ok;
    }

    XMeshData door, block, wood, burnt, metal, candle, rope;
    BuildDoor(door);
    BuildFallBlock(block);
    BuildWoodBox(wood, false);
    BuildWoodBox(burnt, true);
    BuildMetalBox(metal);
    BuildCandleStand(candle);
    BuildRope(rope);
    ok = Write(gameDir, "door.x", door, 1, 8) && ok;
    ok = Write(gameDir, "fallblock.x", block, 1, 8) && ok;
    ok = Write(gameDir, "woodbox.x", wood, 1, 8) && ok;
    ok = Write(gameDir, "woodbox_burn.x", burnt, 1, 8) && ok;
    ok = Write(gameDir, "metalbox.x", metal, 1, 8) && ok;
    ok = Write(gameDir, "candlestand.x", candle, 1, 1) && ok;
    ok = Write(gameDir, "rope.x", rope, 1, 1) && ok;

    for (int p = 0; p < DragonPartCount; p++) {
        XMeshData m;
        BuildDragonPart(m, (DragonPart)p);
        ok = Write(gameDir, dragonPartFile[p], m, 1, 1) && ok;
    }
    return ok;
}
