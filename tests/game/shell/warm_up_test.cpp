// warm_up_test.cpp -- every kind of draw the whole game makes is drawn once at start-up
#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <tuple>
#include <unistd.h>

#include "audio/sound.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_gfx.h"
#include "shell/input.h"
#include "shell/loop.h"
#include "shell/options.h"
#include "shell/scene.h"
#include "shell/startup.h"

namespace {

// What makes a driver build new code for a draw: the vertex layout (mesh, quad or sprite),
// the texture's filtering (none, plain or mipmapped), the depth test and writes, blending
// with its factors, and culling. A mesh whose every fragment is opaque is drawn without
// blending (see OpaqueMeshDraw in the OpenGL device).
typedef std::tuple<int, int, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t> Kind;

Kind KindOf(const DrawRecord &d)
{
    int texture = !d.texture ? 0 : d.mipmapped ? 2 : 1;
    bool opaque = d.kind == DRAW_MESH && d.srcblend == BLEND_SRCALPHA &&
                  d.destblend == BLEND_INVSRCALPHA && (!d.texture || d.opaque) &&
                  (!d.lighting || d.material.Diffuse.a >= 1.0f);
    bool blend = d.alphablend && !opaque;
    return Kind(d.kind, texture, d.zenable, d.zwrite, blend, blend ? d.srcblend : 0,
                blend ? d.destblend : 0, d.cullmode);
}

std::string Describe(const Kind &k)
{
    static const char *kinds[] = {"mesh", "quad", "sprite"};
    static const char *textures[] = {"untextured", "plain texture", "mipmapped texture"};
    char s[160];
    std::snprintf(s, sizeof s, "%s, %s, depth test %u write %u, blend %u (%u, %u), cull %u",
                  kinds[std::get<0>(k)], textures[std::get<1>(k)], std::get<2>(k), std::get<3>(k),
                  std::get<4>(k), std::get<5>(k), std::get<6>(k), std::get<7>(k));
    return s;
}

} // namespace

TEST(WarmUp, EveryKindOfDrawInTheFullGameIsDrawnBeforeTheFirstFrame)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(QM_GAME_DIR), 0);
    Options opt;
    opt.headless = true;
    ASSERT_EQ(StartUp(opt, HeadlessBackends()), 0);
    HeadlessDevice *dev = AsHeadless(device);
    std::set<Kind> warmed;
    for (const DrawRecord &d : dev->draws)
        warmed.insert(KindOf(d));

    std::string error;
    ASSERT_TRUE(InputPlayDemo(QM_SOURCE_DIR "/demos/full-game.demo", &error)) << error;
    std::set<Kind> played;
    long frames = 0;
    while (InputBeginFrame()) {
        scenes.current();
        frameCount++;
        SoundFramePresented();
        frames++;
        for (const DrawRecord &d : dev->draws)
            played.insert(KindOf(d));
    }
    EXPECT_GT(frames, 5000);
    for (const Kind &k : played)
        EXPECT_TRUE(warmed.count(k)) << "not drawn at start-up: " << Describe(k);
    ShutDown();
    EXPECT_EQ(chdir(cwd), 0);
}
