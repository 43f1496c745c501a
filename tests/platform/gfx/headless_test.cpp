// headless_test.cpp -- the recording device and the headless window
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "platform/headless/headless.h"
#include "platform/headless/headless_gfx.h"
#include "platform/keys.h"
#include "platform/sdl/sdl_window.h"
#include "platform/shared/texture.h"
#include "platform/system.h"
#include "platform/window.h"

// Drives the headless device, the headless window and the SDL window without relying on a display,
// and checks what each reports. The device adds a record to its log for each draw, with the states
// as they stood at that moment, so the first test changes states between draws and then looks for
// the old values in the earlier records. The two window tests capture stderr, where the question
// has to appear when there is no dialog to show it in.
TEST(HeadlessDevice, DrawLogKeepsTheStatesOfEachDrawAndStartsAfreshEachFrame)
{
    HeadlessDevice *d = AsHeadless(CreateHeadlessDevice());
    ASSERT_TRUE(d);
    Image img;
    img.width = img.height = 1;
    img.rgba = {255, 255, 255, 255};
    Texture *tex = d->CreateTexture(img, 2, 2, FILTER_NONE, 0);
    MeshVertex v[3] = {};
    uint32_t idx[3] = {0, 1, 2};
    MeshBuffers *mb = d->CreateMeshBuffers(v, 3, idx, 3);
    ASSERT_TRUE(tex && mb);
    uint32_t past[3] = {0, 1, 3};
    EXPECT_EQ(d->CreateMeshBuffers(v, 3, past, 3), nullptr) << "index past the vertices";
    Material mat = {{1, 0.5f, 0.25f, 1}, {}, {}, {}, 4};
    QuadVertex quad[4] = {{1, 2, 3, 0x80FFFFFF, 0, 0}};

    const uint8_t *logStorage = nullptr;
    // The log may grow while the first frame fills it. Its address is noted in the second frame
    // and must be the same in the third, since a frame of equal size needs no new storage.
    for (int frame = 0; frame < 3; frame++) {
        d->BeginScene();
        d->Clear(0xFF000000, 1);
        d->SetTransform(TS_WORLD, MatrixTranslation(1, 2, 3));
        d->SetMaterial(mat);
        d->SetTexture(tex);
        d->DrawMeshRange(mb, 0, 3);
        d->SetRenderState(RS_LIGHTING, 0);
        d->SetRenderState(RS_ZWRITEENABLE, 0);
        d->SetRenderState(RS_DESTBLEND, BLEND_ONE);
        d->SetTexture(nullptr);
        for (int i = 0; i < 500; i++)
            d->DrawQuadFan(quad);
        d->SpriteSetTransform(MatrixScaling(640, 480, 1));
        d->SpriteBegin();
        d->SpriteDraw(tex, {1, 1, 2, 2}, 0x40000000);
        d->SpriteEnd();
        // Put back because the next frame draws its mesh without setting these states, and record
        // 0 is later expected to be lit with depth writes on.
        d->SetRenderState(RS_LIGHTING, 1);
        d->SetRenderState(RS_ZWRITEENABLE, 1);
        d->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
        d->EndScene();
        d->Present();

        // One mesh, 500 quads and one sprite make 502 records: index 0, 1 to 500, and 501. A log
        // carried over from the frame before would reach 1004.
        ASSERT_EQ(d->draws.size(), 502u) << "frame " << frame;
        if (frame == 1)
            logStorage = (const uint8_t *)d->draws.data();
        if (frame == 2) {
            EXPECT_EQ((const uint8_t *)d->draws.data(), logStorage) << "warm log reallocated";
        }
    }
    const DrawRecord &mesh = d->draws[0];
    EXPECT_EQ(mesh.kind, DRAW_MESH);
    EXPECT_EQ(mesh.mesh, mb);
    EXPECT_EQ(mesh.indexCount, 3);
    EXPECT_EQ(mesh.texture, tex);
    EXPECT_EQ(mesh.world._42, 2.0f);
    EXPECT_EQ(mesh.material.Diffuse.g, 0.5f);
    EXPECT_EQ(mesh.lighting, 1u);
    EXPECT_EQ(mesh.zwrite, 1u);
    const DrawRecord &q = d->draws[1];
    EXPECT_EQ(q.kind, DRAW_QUAD);
    EXPECT_EQ(q.texture, nullptr);
    EXPECT_EQ(q.lighting, 0u);
    EXPECT_EQ(q.zwrite, 0u);
    EXPECT_EQ(q.destblend, (uint32_t)BLEND_ONE);
    EXPECT_EQ(q.quad[0].color, 0x80FFFFFFu);
    EXPECT_EQ(q.quad[0].z, 3.0f);
    const DrawRecord &s = d->draws[501];
    EXPECT_EQ(s.kind, DRAW_SPRITE);
    // The sprite's record holds the matrix given to SpriteSetTransform, not the translation the
    // mesh left in TS_WORLD.
    EXPECT_EQ(s.world._11, 640.0f);
    EXPECT_EQ(s.src.right, 2);
    EXPECT_EQ(s.color, 0x40000000u);
    EXPECT_EQ(s.alphablend, 1u);
    EXPECT_EQ(d->framesPresented, 3);
    EXPECT_EQ(d->lastClearColor, 0xFF000000u);
    EXPECT_EQ(mb->vertices.size(), 3u);
    Image back;
    EXPECT_FALSE(d->ReadBackBuffer(&back));
    d->ReleaseMeshBuffers(mb);
    d->ReleaseTexture(tex);
    // Counting the rejected mesh as live would leave 1 here.
    EXPECT_EQ(d->liveTextures + d->liveMeshes, 0);
    delete d;
}

TEST(HeadlessWindow, OpensNothingAndQuitsOnlyWhenAsked)
{
    Window *w = HeadlessWindow();
    ASSERT_TRUE(w->Create(false, "Quillmoor"));
    EXPECT_FALSE(w->PumpEvents());
    for (int k : {GAME_START, GAME_BACK, GAME_WALK_LEFT, GAME_FIRE})
        EXPECT_FALSE(KeysSample(k));
    testing::internal::CaptureStderr();
    EXPECT_EQ(w->AskYesNo("Mode", "Full screen?"), MSG_NO);
    w->ShowError("ERROR", "something broke");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Full screen?"), std::string::npos);
    EXPECT_NE(err.find("something broke"), std::string::npos);
    HeadlessWindowInjectQuit();
    // Asked twice because a quit request has to stay set after the first call reports it.
    EXPECT_TRUE(w->PumpEvents());
    EXPECT_TRUE(w->PumpEvents());
    double t0 = Seconds(), t1 = Seconds();
    EXPECT_LE(t0, t1);
    w->Destroy();
}

TEST(Window, WithoutADisplayCreateFailsClearlyAndTheQuestionFallsBackToNo)
{
    // Copied because the pointer from getenv may stop being valid once the variable is removed.
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    testing::internal::CaptureStderr();
    Window *w = SdlWindowBackend();
    bool created = w->Create(false, "Quillmoor");
    int answer = w->AskYesNo("Mode", "Full screen?");
    std::string err = testing::internal::GetCapturedStderr();
    w->Destroy();
    // Comes before the skip below, which returns from the test and would leave later tests without
    // DISPLAY.
    if (!display.empty())
        setenv("DISPLAY", display.c_str(), 1);
    if (created)
        GTEST_SKIP() << "a video driver works without DISPLAY here";
    EXPECT_NE(err.find("Cannot open a display"), std::string::npos) << err;
    EXPECT_EQ(answer, MSG_NO);
    EXPECT_NE(err.find("Full screen?"), std::string::npos) << err;
}
