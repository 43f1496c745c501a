// headless_gfx.h -- the device without a GPU: it accepts every call and records it
//
// Tests read what the game asked for: the current transforms, states, lights,
// material and texture, and a log of the current frame's draws.
#pragma once

#include <vector>

#include "platform/gfx.h"
#include "platform/headless/headless.h"

enum DrawKind { DRAW_MESH, DRAW_QUAD, DRAW_SPRITE };

struct DrawRecord {
    DrawKind kind;
    Mat4 world; // the world transform, or the sprite transform for sprites
    Texture *texture;
    bool mipmapped, opaque; // the texture's (it may be released by the frame's end)
    Material material;
    uint32_t lighting, zwrite, destblend, alphablend; // render states at the draw
    uint32_t zenable, srcblend, cullmode;
    QuadVertex quad[4]; // DRAW_QUAD
    MeshBuffers *mesh;  // DRAW_MESH
    int firstIndex, indexCount;
    SourceRect src; // DRAW_SPRITE
    uint32_t color;
};

struct HeadlessDevice : Device {
    Mat4 view, projection, world, spriteTransform;
    uint32_t renderStates[RS_COUNT];
    Light lights[4];
    bool lightEnabled[4];
    Material material;
    Texture *texture;
    bool inScene, inSprite;
    std::vector<DrawRecord> draws; // this frame's draws; cleared by BeginScene
    int framesPresented, scenesBegun, clears;
    uint32_t lastClearColor;
    int liveTextures, liveMeshes; // created and not yet released
    double sceneStart;            // while measuring

    HeadlessDevice();
    void BeginScene() override;
    void Clear(uint32_t argb, float depth) override;
    void EndScene() override;
    void Present() override;
    void SetTransform(TransformType t, const Mat4 &m) override;
    void SetRenderState(RenderState s, uint32_t value) override;
    void SetLight(int index, const Light &light) override;
    void LightEnable(int index, bool enable) override;
    void SetMaterial(const Material &m) override;
    void SetTexture(Texture *t) override;
    void DrawQuadFan(const QuadVertex v[4]) override;
    Texture *CreateTexture(const Image &img, int width, int height, int filter, uint32_t colorKey,
                           const std::vector<Image> *mips = nullptr) override;
    void ReleaseTexture(Texture *t) override;
    MeshBuffers *CreateMeshBuffers(const MeshVertex *v, int vertexCount, const uint32_t *indices,
                                   int indexCount) override;
    void DrawMeshRange(MeshBuffers *mb, int firstIndex, int indexCount) override;
    void ReleaseMeshBuffers(MeshBuffers *mb) override;
    bool ReadBackBuffer(Image *out) override;
    void SpriteSetTransform(const Mat4 &m) override;
    void SpriteBegin() override;
    void SpriteDraw(Texture *t, const SourceRect &src, uint32_t argb) override;
    void SpriteEnd() override;
    void SetPacing(bool paced) override;
    void KeepFrames(bool) override {}

  private:
    DrawRecord *NewDraw(DrawKind kind);
};

HeadlessDevice *AsHeadless(Device *d); // null when d is not the headless device
