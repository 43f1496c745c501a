// gfx.h -- the drawing device: a fixed-function 3-D pipeline, textures, mesh buffers, sprites
//
// Each platform has a backend for it (platform/gl: OpenGL 3.3 in the SDL window, WebGL 2
// in the page; platform/d3d9: Direct3D 9) and all share the headless twin
// (platform/headless: no GPU; it records what was asked of it). The game holds the one
// Device in the global `device`; the sprite calls are part of it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/draw_types.h"
#include "core/image.h"
#include "core/math.h"

// Render states the game sets; values follow the classic fixed-function enums.
enum RenderState {
    RS_ZENABLE,
    RS_ZWRITEENABLE,
    RS_ALPHABLENDENABLE,
    RS_SRCBLEND,
    RS_DESTBLEND,
    RS_CULLMODE,
    RS_LIGHTING,
    RS_SPECULARENABLE,
    RS_AMBIENT,               // ARGB, alpha ignored
    RS_DIFFUSEMATERIALSOURCE, // only MCS_MATERIAL (0) is supported
    RS_COUNT
};

enum { BLEND_ZERO = 1, BLEND_ONE = 2, BLEND_SRCALPHA = 5, BLEND_INVSRCALPHA = 6 };
enum { CULL_NONE = 1, CULL_CW = 2, CULL_CCW = 3 };
enum { MCS_MATERIAL = 0 };

enum TransformType { TS_VIEW, TS_PROJECTION, TS_WORLD };

enum LightType { LIGHT_POINT = 1, LIGHT_SPOT = 2, LIGHT_DIRECTIONAL = 3 };

struct Light {
    int Type;
    ColorValue Diffuse, Specular, Ambient;
    Vec3 Position, Direction;
    float Range, Falloff, Attenuation0, Attenuation1, Attenuation2, Theta, Phi;
};

// The game's own quads: position, ARGB colour, one texture coordinate; 24 bytes.
struct QuadVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(QuadVertex) == 24, "quad vertex is 24 bytes");

struct Texture;     // backend-owned
struct MeshBuffers; // backend-owned copy of a mesh's vertices and indices

struct SourceRect {
    int left, top, right, bottom;
};

// Where a presented frame's time went, in seconds: sending the draws (BeginScene to
// Present), waiting for the renderer to finish the picture, the pacing wait and the
// swap, and the slowest single draw or upload among them.
struct FrameParts {
    double drawing, rendering, pacing, swap, slowestCall;
};

// Textures and mesh buffers belong to the device that made them: release them before
// deleting it (the GL objects die with its context).
struct Device {
    virtual ~Device() {}

    // Set by the timedemo: each Present then fills lastFrame. A renderer that works
    // behind the game's back is waited for before the swap, so its share shows.
    bool measuring = false;
    FrameParts lastFrame = {};

    virtual void BeginScene() = 0;                                 // start a frame's drawing
    virtual void Clear(uint32_t argb, float depth) = 0;            // target and depth buffer
    virtual void EndScene() = 0;                                   // end a frame's drawing
    virtual void Present() = 0;                                    // show the frame; paced at 60 Hz
    virtual void SetTransform(TransformType t, const Mat4 &m) = 0; // kept until set again
    virtual void SetRenderState(RenderState s, uint32_t value) = 0; // see RenderState
    virtual void SetLight(int index, const Light &light) = 0;       // index 0..3
    virtual void LightEnable(int index, bool enable) = 0;           // index 0..3
    virtual void SetMaterial(const Material &m) = 0;                // for lit draws
    virtual void SetTexture(Texture *t) = 0;                        // stage 0; null: untextured
    virtual void DrawQuadFan(const QuadVertex v[4]) = 0;            // 2-triangle fan, unlit or lit

    // Places or scales img, keys to 0. With MIP_CHAIN, `mips` may bring levels 1 .. n
    // made ahead by BuildMipChain from img itself (only when placing changes nothing).
    virtual Texture *CreateTexture(const Image &img, int width, int height, int filter,
                                   uint32_t colorKey, const std::vector<Image> *mips = nullptr) = 0;
    virtual void ReleaseTexture(Texture *t) = 0;

    virtual MeshBuffers *CreateMeshBuffers(const MeshVertex *v, int vertexCount,
                                           const uint32_t *indices,
                                           int indexCount) = 0;                      // upload once
    virtual void DrawMeshRange(MeshBuffers *mb, int firstIndex, int indexCount) = 0; // triangles
    virtual void ReleaseMeshBuffers(MeshBuffers *mb) = 0;

    virtual bool ReadBackBuffer(Image *out) = 0; // the frame being drawn

    // Sprite drawing (pixels, top-left origin, y down); depth, lighting and culling off inside.
    virtual void SpriteSetTransform(const Mat4 &m) = 0;
    virtual void SpriteBegin() = 0; // alpha-blended
    virtual void SpriteDraw(Texture *t, const SourceRect &src, uint32_t argb) = 0;
    virtual void SpriteEnd() = 0; // states come back

    virtual void SetPacing(bool paced) = 0; // false: run flat out
    // true: each presented frame stays readable by ReadBackBuffer until the next one
    // begins (for screenshots; it may cost a copy per frame).
    virtual void KeepFrames(bool keep) = 0;
};

extern Device *device; // the game's one device
