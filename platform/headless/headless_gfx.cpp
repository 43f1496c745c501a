// headless_gfx.cpp -- the device without a GPU, recording what it is asked to do
#include "platform/headless/headless_gfx.h"

#include <chrono>
#include <cstring>

#include "core/image.h"
#include "core/mesh.h"
#include "platform/shared/gfx_defaults.h"
#include "platform/shared/texture.h"

// Keeps the device state as plain values and copies it into a record at each draw, so a test can
// look at a frame without anything being rendered. State set by the setters stays from frame to
// frame, while the draw log starts afresh at BeginScene and stays readable after Present until the
// next one. Textures and meshes are real heap objects owned by the caller until released, and the
// live counts show what is still out. Sprite draws go through the same record but replace the
// device states with their own.
HeadlessDevice::HeadlessDevice()
{
    view = projection = world = spriteTransform = MatrixIdentity();
    DefaultRenderStates(renderStates);
    std::memset(lights, 0, sizeof lights);
    for (bool &e : lightEnabled)
        e = false;
    std::memset(&material, 0, sizeof material);
    texture = nullptr;
    inScene = inSprite = false;
    draws.reserve(4096); // a stage frame draws a few hundred things
    framesPresented = scenesBegun = clears = 0;
    lastClearColor = 0;
    liveTextures = liveMeshes = 0;
    sceneStart = 0;
}

static double Now()
{
    using namespace std::chrono;
    // A steady clock never steps backwards, so the difference between two readings cannot be
    // negative when the system time is changed.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void HeadlessDevice::BeginScene()
{
    if (measuring)
        sceneStart = Now();
    // Cleared here and not in EndScene, so the finished frame can still be read. The vector keeps
    // its capacity, which saves allocating again for each frame.
    draws.clear();
    inScene = true;
    scenesBegun++;
}

void HeadlessDevice::Clear(uint32_t argb, float)
{
    // The depth value is not recorded. Clears are counted over the device's whole life, not per
    // frame.
    lastClearColor = argb;
    clears++;
}

void HeadlessDevice::EndScene()
{
    inScene = false;
}
void HeadlessDevice::Present()
{
    // Nothing renders or waits here: the whole frame is the sending.
    if (measuring)
        lastFrame = {Now() - sceneStart, 0, 0, 0, 0};
    framesPresented++;
}

void HeadlessDevice::SetTransform(TransformType t, const Mat4 &m)
{
    if (t == TS_VIEW)
        view = m;
    else if (t == TS_PROJECTION)
        projection = m;
    else if (t == TS_WORLD)
        world = m;
}

void HeadlessDevice::SetRenderState(RenderState s, uint32_t value)
{
    // The cast turns a negative state into a huge number, so one comparison rejects both ends of
    // the range.
    if ((unsigned)s < RS_COUNT)
        renderStates[s] = value;
}

void HeadlessDevice::SetLight(int index, const Light &light)
{
    if (index >= 0 && index < 4)
        lights[index] = light;
}

void HeadlessDevice::LightEnable(int index, bool enable)
{
    if (index >= 0 && index < 4)
        lightEnabled[index] = enable;
}

void HeadlessDevice::SetMaterial(const Material &m)
{
    material = m;
}
void HeadlessDevice::SetTexture(Texture *t)
{
    texture = t;
}

// Appends a record holding the state as it is now; later state changes do not touch it. The
// pointer is good only until the next draw or BeginScene, since the vector may move or drop its
// records.
DrawRecord *HeadlessDevice::NewDraw(DrawKind kind)
{
    draws.emplace_back();
    DrawRecord *d = &draws.back();
    // Fields that belong to the other kinds of draw stay zero or null, so a quad's record has no
    // mesh and a mesh's has no sprite colour.
    std::memset(d, 0, sizeof *d);
    d->kind = kind;
    d->world = world;
    d->texture = texture;
    d->mipmapped = texture && texture->mipmaps;
    d->opaque = texture && texture->opaque;
    d->material = material;
    d->lighting = renderStates[RS_LIGHTING];
    d->zwrite = renderStates[RS_ZWRITEENABLE];
    d->destblend = renderStates[RS_DESTBLEND];
    d->alphablend = renderStates[RS_ALPHABLENDENABLE];
    d->zenable = renderStates[RS_ZENABLE];
    d->srcblend = renderStates[RS_SRCBLEND];
    d->cullmode = renderStates[RS_CULLMODE];
    return d;
}

void HeadlessDevice::DrawQuadFan(const QuadVertex v[4])
{
    DrawRecord *d = NewDraw(DRAW_QUAD);
    // The size is taken from the record's array of four. The parameter is really a pointer, so its
    // own size would copy too little.
    std::memcpy(d->quad, v, sizeof d->quad);
}

// The image is placed into the asked size on the CPU, as a test may want the pixels. Failure gives
// null and leaves the live count alone; the supplied mip images are not used.
Texture *HeadlessDevice::CreateTexture(const Image &img, int width, int height, int filter,
                                       uint32_t colorKey, const std::vector<Image> *)
{
    Texture *t = new Texture;
    if (!PlaceImage(img, width, height, filter, colorKey, &t->image)) {
        delete t;
        return nullptr;
    }
    t->width = width;
    t->height = height;
    // Only the wish for a mip chain is noted; no smaller levels are made.
    t->mipmaps = (filter & MIP_CHAIN) != 0;
    t->opaque = ImageOpaque(t->image);
    liveTextures++;
    return t;
}

void HeadlessDevice::ReleaseTexture(Texture *t)
{
    if (!t)
        return;
    // Unbinds the texture so that later draws do not read its flags through a dangling pointer.
    // Records already in the log keep the old address, which may then be compared but not
    // followed.
    if (texture == t)
        texture = nullptr;
    liveTextures--;
    delete t;
}

MeshBuffers *HeadlessDevice::CreateMeshBuffers(const MeshVertex *v, int vertexCount,
                                               const uint32_t *indices, int indexCount)
{
    // Checked before anything is allocated, so bad data yields null with nothing to undo.
    if (!MeshDataValid(v, vertexCount, indices, indexCount))
        return nullptr;
    MeshBuffers *mb = new MeshBuffers;
    mb->vertices.assign(v, v + vertexCount);
    mb->indices.assign(indices, indices + indexCount);
    mb->vertexCount = vertexCount;
    mb->indexCount = indexCount;
    liveMeshes++;
    return mb;
}

void HeadlessDevice::DrawMeshRange(MeshBuffers *mb, int firstIndex, int indexCount)
{
    // The range is logged just as the caller gave it, along with the mesh's address; the buffers
    // are not copied, so they must outlive any test that looks into them.
    DrawRecord *d = NewDraw(DRAW_MESH);
    d->mesh = mb;
    d->firstIndex = firstIndex;
    d->indexCount = indexCount;
}

void HeadlessDevice::ReleaseMeshBuffers(MeshBuffers *mb)
{
    if (!mb)
        return;
    liveMeshes--;
    delete mb;
}

bool HeadlessDevice::ReadBackBuffer(Image *)
{
    // There are no pixels to read, so the caller's image is left untouched.
    return false;
}

void HeadlessDevice::SpriteSetTransform(const Mat4 &m)
{
    spriteTransform = m;
}
void HeadlessDevice::SpriteBegin()
{
    inSprite = true;
}

void HeadlessDevice::SpriteDraw(Texture *t, const SourceRect &src, uint32_t argb)
{
    DrawRecord *d = NewDraw(DRAW_SPRITE);
    // NewDraw has just filled in the world transform and the bound texture, neither of which a
    // sprite uses, so both are replaced along with the flags taken from the texture.
    d->world = spriteTransform;
    d->texture = t;
    d->mipmapped = t && t->mipmaps;
    d->opaque = t && t->opaque;
    // What a sprite draw actually runs with, whatever the device states say.
    d->lighting = 0;
    d->alphablend = 1;
    d->srcblend = BLEND_SRCALPHA;
    d->destblend = BLEND_INVSRCALPHA;
    d->zenable = d->zwrite = 0;
    d->cullmode = CULL_NONE;
    d->src = src;
    d->color = argb;
}

void HeadlessDevice::SpriteEnd()
{
    inSprite = false;
}
void HeadlessDevice::SetPacing(bool) {}

Device *CreateHeadlessDevice(std::string *)
{
    return new HeadlessDevice;
}
HeadlessDevice *AsHeadless(Device *d)
{
    // Also gives null when d itself is null.
    return dynamic_cast<HeadlessDevice *>(d);
}
