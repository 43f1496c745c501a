// normals_test.cpp -- every mesh the whole game lights has normals that light it fully
//
// The fixed-function pipeline takes normals through the inverse transpose of the world
// (-view) matrix and does not renormalise them: a mesh drawn at a scaling of 8 needs
// normals of length 8, one drawn unscaled normals of length 1. Played through the full
// game on the headless device, each lit draw's normals must come out unit length.
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <tuple>
#include <unistd.h>

#include "assets/mesh_asset.h"
#include "audio/sound.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_gfx.h"
#include "platform/shared/texture.h"
#include "shell/input.h"
#include "shell/loop.h"
#include "shell/options.h"
#include "shell/scene.h"
#include "shell/startup.h"

namespace {

const struct {
    MeshAsset *asset;
    const char *name;
} kAssets[] = {{&meshMap0, "map slot 0"},    {&meshMap1, "map slot 1"},
               {&meshMap2, "map slot 2"},    {&meshFallBlock, "fall block"},
               {&meshWoodBox, "wooden box"}, {&meshWoodBoxBurn, "burnt box"},
               {&meshMetalBox, "metal box"}, {&meshCandleStand, "candle stand"},
               {&meshDoor, "door"},          {&meshRope, "rope"},
               {&meshBody, "body"},          {&meshHead, "head"},
               {&meshTail, "tail"},          {&meshLFoot, "left foot"},
               {&meshRFoot, "right foot"},   {&meshLHand, "left hand"},
               {&meshRHand, "right hand"},   {&meshLWing, "left wing"},
               {&meshRWing, "right wing"},   {&meshJaw, "jaw"}};

const char *AssetName(const MeshBuffers *mb)
{
    for (auto &a : kAssets)
        if (a.asset->mesh && a.asset->mesh->gpu == mb)
            return a.name;
    return nullptr;
}

// A normal through the inverse transpose of the world's 3 x 3, as a row vector.
Vec3 LitNormal(Vec3 n, const Mat4 &inverse)
{
    return {n.x * inverse._11 + n.y * inverse._12 + n.z * inverse._13,
            n.x * inverse._21 + n.y * inverse._22 + n.z * inverse._23,
            n.x * inverse._31 + n.y * inverse._32 + n.z * inverse._33};
}

} // namespace

TEST(Normals, EveryLitMeshOfTheFullGameComesOutUnitLengthUnderItsWorld)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(QM_GAME_DIR), 0);
    Options opt;
    opt.headless = true;
    ASSERT_EQ(StartUp(opt, HeadlessBackends()), 0);
    HeadlessDevice *dev = AsHeadless(device);
    std::string error;
    ASSERT_TRUE(InputPlayDemo(QM_SOURCE_DIR "/demos/full-game.demo", &error)) << error;

    // Each subset is checked once per world scaling it is drawn at (the game's worlds
    // turn, move and scale evenly, which the check makes sure of).
    std::set<std::tuple<const MeshBuffers *, int, long>> checked;
    std::set<std::string> seen;
    while (InputBeginFrame()) {
        scenes.current();
        frameCount++;
        SoundFramePresented();
        for (const DrawRecord &d : dev->draws) {
            const char *name = d.kind == DRAW_MESH && d.lighting ? AssetName(d.mesh) : nullptr;
            if (!name)
                continue;
            seen.insert(name);
            Mat4 inv;
            ASSERT_TRUE(MatrixInverse(&inv, d.world)) << name << " at frame " << frameCount;
            Vec3 axes[3] = {LitNormal({1, 0, 0}, inv), LitNormal({0, 1, 0}, inv),
                            LitNormal({0, 0, 1}, inv)};
            float s = Vec3Length(axes[0]);
            for (int i = 0; i < 3; i++)
                for (int j = 0; j < 3; j++)
                    ASSERT_NEAR(Vec3Dot(axes[i], axes[j]), i == j ? s * s : 0, 1e-4f * s * s)
                        << name << " drawn unevenly scaled at frame " << frameCount;
            if (!checked.insert({d.mesh, d.firstIndex, std::lround(s * 1e4)}).second)
                continue;
            for (int k = d.firstIndex; k < d.firstIndex + d.indexCount; k++) {
                float len = Vec3Length(LitNormal(d.mesh->vertices[d.mesh->indices[k]].normal, inv));
                if (std::fabs(len - 1) > 1e-3f) {
                    ADD_FAILURE() << name << ": a normal lights at length " << len
                                  << " (world scaling " << 1 / s << ", frame " << frameCount << ")";
                    break;
                }
            }
        }
    }
    EXPECT_EQ(seen.size(), sizeof kAssets / sizeof kAssets[0]) << "not every mesh was drawn lit";
    ShutDown();
    EXPECT_EQ(chdir(cwd), 0);
}
