// d3d9_device.cpp -- the drawing device on Direct3D 9's fixed-function pipeline
//
// The render states, lights, materials and texture stage the game sets go to the
// device as they are; textures come from the game's own picture loader and placing
// rules, meshes are static vertex and index buffers, sprites pre-transformed quads.
// The back buffer is 640 x 480 and lockable, so screenshots read it directly. The device
// keeps what the game set, because a reset after a lost device returns every state to
// its default.
#include "platform/d3d9/d3d9_device.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <d3d9.h>

#include "core/mesh.h"
#include "platform/shared/gfx_defaults.h"
#include "platform/shared/texture.h"
#include "platform/win32/win32_window.h"

namespace {

const int kWidth = 640, kHeight = 480;
const DWORD kQuadFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
const DWORD kMeshFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
const DWORD kSpriteFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct SpriteVertex {
    float x, y, z, rhw;
    DWORD color;
    float u, v;
};

struct D3DTexture : Texture {
    IDirect3DTexture9 *tex = nullptr;
};

struct D3DMeshBuffers : MeshBuffers {
    IDirect3DVertexBuffer9 *vb = nullptr;
    IDirect3DIndexBuffer9 *ib = nullptr;
};

const D3DTRANSFORMSTATETYPE kTransformOf[3] = {D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_WORLDMATRIX(0)};

const D3DRENDERSTATETYPE kStateOf[RS_COUNT] = {
    D3DRS_ZENABLE,          D3DRS_ZWRITEENABLE,
    D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND,
    D3DRS_DESTBLEND,        D3DRS_CULLMODE,
    D3DRS_LIGHTING,         D3DRS_SPECULARENABLE,
    D3DRS_AMBIENT,          D3DRS_DIFFUSEMATERIALSOURCE,
};

struct D3D9Device : Device {
    IDirect3D9 *d3d = nullptr;
    IDirect3DDevice9 *dev = nullptr;
    D3DPRESENT_PARAMETERS pp = {};
    // The game's states as it last set them (the device's defaults at first).
    uint32_t rs[RS_COUNT];
    D3DMATRIX transforms[3]; // view, projection (as the device has it), world
    D3DLIGHT9 lights[4] = {};
    bool lightSet[4] = {}, lightOn[4] = {};
    D3DMATERIAL9 material = {};
    IDirect3DTexture9 *texture = nullptr; // stage 0's
    Mat4 spriteTransform = MatrixIdentity();
    bool inSprite = false;
    bool paced = true;
    // Tests: after this many presented frames the device is reset as after a lost device
    // (QM_D3D9_RESET_AFTER), since a windowed device under Wine is never lost.
    long presents = 0, resetAfter = 0;

    ~D3D9Device() override
    {
        PacingStart(false);
        if (dev)
            dev->Release();
        if (d3d)
            d3d->Release();
    }

    bool Init(std::string *error);
    void DeviceStates();
    void Reset();
    void BindTexture(IDirect3DTexture9 *t)
    {
        texture = t;
        dev->SetTexture(0, t);
    }

    void BeginScene() override { dev->BeginScene(); }
    void Clear(uint32_t argb, float depth) override
    {
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, argb, depth, 0);
    }
    void EndScene() override { dev->EndScene(); }
    void Present() override;
    void SetTransform(TransformType t, const Mat4 &m) override
    {
        if (t < TS_VIEW || t > TS_WORLD)
            return;
        Mat4 p = m;
        // Direct3D 9 puts pixel centres on whole coordinates, OpenGL half a pixel further
        // on: moving the picture half a pixel up and left samples the same points, so
        // both platforms show the same frame.
        if (t == TS_PROJECTION)
            p = m * MatrixTranslation(-1.0f / kWidth, 1.0f / kHeight, 0.0f);
        std::memcpy(&transforms[t], &p, sizeof transforms[t]);
        dev->SetTransform(kTransformOf[t], &transforms[t]);
    }
    void SetRenderState(RenderState s, uint32_t value) override
    {
        if (s < 0 || s >= RS_COUNT)
            return;
        rs[s] = value;
        dev->SetRenderState(kStateOf[s], value);
    }
    void SetLight(int index, const Light &l) override
    {
        D3DLIGHT9 d = {};
        d.Type = (D3DLIGHTTYPE)l.Type;
        std::memcpy(&d.Diffuse, &l.Diffuse, sizeof d.Diffuse);
        std::memcpy(&d.Specular, &l.Specular, sizeof d.Specular);
        std::memcpy(&d.Ambient, &l.Ambient, sizeof d.Ambient);
        d.Position = {l.Position.x, l.Position.y, l.Position.z};
        d.Direction = {l.Direction.x, l.Direction.y, l.Direction.z};
        d.Range = l.Range;
        d.Falloff = l.Falloff;
        d.Attenuation0 = l.Attenuation0;
        d.Attenuation1 = l.Attenuation1;
        d.Attenuation2 = l.Attenuation2;
        d.Theta = l.Theta;
        d.Phi = l.Phi;
        if (index >= 0 && index < 4) {
            lights[index] = d;
            lightSet[index] = true;
        }
        dev->SetLight(index, &d);
    }
    void LightEnable(int index, bool on) override
    {
        if (index >= 0 && index < 4)
            lightOn[index] = on;
        dev->LightEnable(index, on);
    }
    void SetMaterial(const Material &m) override
    {
        D3DMATERIAL9 &d = material;
        std::memcpy(&d.Diffuse, &m.Diffuse, sizeof d.Diffuse);
        std::memcpy(&d.Ambient, &m.Ambient, sizeof d.Ambient);
        std::memcpy(&d.Specular, &m.Specular, sizeof d.Specular);
        std::memcpy(&d.Emissive, &m.Emissive, sizeof d.Emissive);
        d.Power = m.Power;
        dev->SetMaterial(&d);
    }
    void SetTexture(Texture *t) override
    {
        BindTexture(t ? static_cast<D3DTexture *>(t)->tex : nullptr);
    }
    void DrawQuadFan(const QuadVertex v[4]) override
    {
        dev->SetFVF(kQuadFvf);
        dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(QuadVertex));
    }
    Texture *CreateTexture(const Image &img, int width, int height, int filter, uint32_t colorKey,
                           const std::vector<Image> *mips) override;
    void ReleaseTexture(Texture *t) override
    {
        if (!t)
            return;
        D3DTexture *d = static_cast<D3DTexture *>(t);
        if (d->tex && d->tex == texture)
            BindTexture(nullptr);
        if (d->tex)
            d->tex->Release();
        delete d;
    }
    MeshBuffers *CreateMeshBuffers(const MeshVertex *v, int vertexCount, const uint32_t *indices,
                                   int indexCount) override;
    void DrawMeshRange(MeshBuffers *mb, int firstIndex, int indexCount) override
    {
        D3DMeshBuffers *m = static_cast<D3DMeshBuffers *>(mb);
        if (!m || !m->vb || indexCount < 3 || firstIndex < 0 ||
            firstIndex + indexCount > m->indexCount)
            return;
        dev->SetFVF(kMeshFvf);
        dev->SetStreamSource(0, m->vb, 0, sizeof(MeshVertex));
        dev->SetIndices(m->ib);
        dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, m->vertexCount, firstIndex,
                                  indexCount / 3);
    }
    void ReleaseMeshBuffers(MeshBuffers *mb) override
    {
        if (!mb)
            return;
        D3DMeshBuffers *m = static_cast<D3DMeshBuffers *>(mb);
        if (m->vb)
            m->vb->Release();
        if (m->ib)
            m->ib->Release();
        delete m;
    }
    bool ReadBackBuffer(Image *out) override;
    void SpriteSetTransform(const Mat4 &m) override { spriteTransform = m; }
    void SpriteBegin() override;
    void SpriteDraw(Texture *t, const SourceRect &src, uint32_t argb) override;
    void SpriteEnd() override;
    void SetPacing(bool on) override
    {
        paced = on;
        PacingStart(on);
    }
    // The copy swap effect keeps the back buffer as it was drawn until the next frame.
    void KeepFrames(bool) override {}
};

// Everything of the game's as it last set it (the device's defaults at first), and what
// it never changes: the texture stage modulating texture and diffuse colour and alpha (an
// unbound texture reads as opaque white) and trilinear filtering. Normals are not
// renormalised: the meshes drawn scaled carry normals that come out unit length.
void D3D9Device::DeviceStates()
{
    for (int s = 0; s < RS_COUNT; s++)
        dev->SetRenderState(kStateOf[s], rs[s]);
    for (int t = 0; t < 3; t++)
        dev->SetTransform(kTransformOf[t], &transforms[t]);
    for (int i = 0; i < 4; i++) {
        if (lightSet[i])
            dev->SetLight(i, &lights[i]);
        dev->LightEnable(i, lightOn[i]);
    }
    dev->SetMaterial(&material);
    dev->SetTexture(0, texture);
    dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    dev->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    dev->SetFVF(kQuadFvf);
}

bool D3D9Device::Init(std::string *error)
{
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d) {
        *error = "Direct3D 9 is not available (Direct3DCreate9 failed)";
        return false;
    }
    D3DDISPLAYMODE mode = {};
    d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
    // A window on the desktop in both modes (full screen is a borderless window over the
    // screen), so the back buffer takes the desktop's format. Present does not wait for
    // the retrace: the game paces itself (pacing.cpp), the same on every display.
    pp.BackBufferWidth = kWidth;
    pp.BackBufferHeight = kHeight;
    pp.BackBufferFormat = mode.Format;
    pp.BackBufferCount = 1;
    pp.MultiSampleType = D3DMULTISAMPLE_NONE;
    pp.SwapEffect = D3DSWAPEFFECT_COPY; // keeps the frame for screenshots; scales into a rect
    pp.hDeviceWindow = Win32Hwnd();
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    const struct {
        D3DDEVTYPE type;
        DWORD flags;
    } tries[] = {{D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING},
                 {D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
                 {D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING}};
    for (const auto &t : tries) {
        // FPU_PRESERVE: the game's float results must not depend on the device.
        if (SUCCEEDED(d3d->CreateDevice(D3DADAPTER_DEFAULT, t.type, Win32Hwnd(),
                                        t.flags | D3DCREATE_FPU_PRESERVE, &pp, &dev)))
            break;
        dev = nullptr;
    }
    if (!dev) {
        *error = "no Direct3D 9 device could be created (hardware, software vertex "
                 "processing and the reference rasteriser were tried)";
        return false;
    }
    DefaultRenderStates(rs);
    Mat4 id = MatrixIdentity();
    for (D3DMATRIX &m : transforms)
        std::memcpy(&m, &id, sizeof m);
    DeviceStates();
    if (const char *n = std::getenv("QM_D3D9_RESET_AFTER"))
        resetAfter = std::atol(n);
    return true;
}

// Everything lives in the managed pool, so a reset keeps it; the states do not. A failed
// reset is tried again at the next frame, which finds the device still lost.
void D3D9Device::Reset()
{
    if (FAILED(dev->Reset(&pp)))
        return;
    DeviceStates();
    std::fprintf(stderr, "quillmoor: the Direct3D 9 device was reset after frame %ld\n", presents);
}

void D3D9Device::Present()
{
    RECT dst = Win32PictureRect();
    HRESULT hr = dev->Present(nullptr, &dst, nullptr, nullptr);
    presents++;
    if ((hr == D3DERR_DEVICELOST && dev->TestCooperativeLevel() == D3DERR_DEVICENOTRESET) ||
        presents == resetAfter)
        Reset();
    if (paced)
        PacingWait();
}

// Placed RGBA8 texels into a level of the texture, as A8R8G8B8.
void Upload(IDirect3DTexture9 *tex, UINT level, const Image &img)
{
    D3DLOCKED_RECT lr;
    if (FAILED(tex->LockRect(level, &lr, nullptr, 0)))
        return;
    for (int y = 0; y < img.height; y++) {
        const uint8_t *s = &img.rgba[(size_t)y * img.width * 4];
        uint8_t *d = (uint8_t *)lr.pBits + (size_t)y * lr.Pitch;
        for (int x = 0; x < img.width; x++, s += 4, d += 4) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = s[3];
        }
    }
    tex->UnlockRect(level);
}

Texture *D3D9Device::CreateTexture(const Image &img, int width, int height, int filter,
                                   uint32_t colorKey, const std::vector<Image> *mips)
{
    Image placedCopy;
    const Image *placed = PlacedPicture(img, width, height, filter, colorKey, &placedCopy, &mips);
    if (!placed)
        return nullptr;
    bool chain = (filter & MIP_CHAIN) != 0;
    std::vector<Image> made;
    if (chain && !mips) {
        BuildMipChain(*placed, &made);
        mips = &made;
    }
    UINT levels = chain ? 1 + (UINT)mips->size() : 1;
    IDirect3DTexture9 *tex = nullptr;
    if (FAILED(dev->CreateTexture(width, height, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex,
                                  nullptr)))
        return nullptr;
    Upload(tex, 0, *placed);
    for (UINT l = 1; l < levels; l++)
        Upload(tex, l, (*mips)[l - 1]);
    D3DTexture *t = new D3DTexture;
    t->width = width;
    t->height = height;
    t->mipmaps = chain;
    t->tex = tex;
    return t;
}

MeshBuffers *D3D9Device::CreateMeshBuffers(const MeshVertex *v, int vertexCount,
                                           const uint32_t *indices, int indexCount)
{
    if (!MeshDataValid(v, vertexCount, indices, indexCount))
        return nullptr;
    D3DMeshBuffers *m = new D3DMeshBuffers;
    m->vertexCount = vertexCount;
    m->indexCount = indexCount;
    if (vertexCount == 0 || indexCount == 0)
        return m;
    void *p;
    if (SUCCEEDED(dev->CreateVertexBuffer(vertexCount * sizeof(MeshVertex), D3DUSAGE_WRITEONLY,
                                          kMeshFvf, D3DPOOL_MANAGED, &m->vb, nullptr)) &&
        SUCCEEDED(m->vb->Lock(0, 0, &p, 0))) {
        std::memcpy(p, v, vertexCount * sizeof(MeshVertex));
        m->vb->Unlock();
    }
    // 16-bit indices where they fit, as the classic meshes have them.
    bool small = vertexCount <= 65536;
    if (SUCCEEDED(dev->CreateIndexBuffer(indexCount * (small ? 2 : 4), D3DUSAGE_WRITEONLY,
                                         small ? D3DFMT_INDEX16 : D3DFMT_INDEX32, D3DPOOL_MANAGED,
                                         &m->ib, nullptr)) &&
        SUCCEEDED(m->ib->Lock(0, 0, &p, 0))) {
        if (small)
            for (int i = 0; i < indexCount; i++)
                ((uint16_t *)p)[i] = (uint16_t)indices[i];
        else
            std::memcpy(p, indices, indexCount * sizeof(uint32_t));
        m->ib->Unlock();
    }
    if (!m->vb || !m->ib) {
        ReleaseMeshBuffers(m);
        return nullptr;
    }
    return m;
}

bool D3D9Device::ReadBackBuffer(Image *out)
{
    IDirect3DSurface9 *bb = nullptr;
    if (FAILED(dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb)))
        return false;
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT lr;
    bool ok = SUCCEEDED(bb->GetDesc(&desc)) &&
              (desc.Format == D3DFMT_X8R8G8B8 || desc.Format == D3DFMT_A8R8G8B8) &&
              SUCCEEDED(bb->LockRect(&lr, nullptr, D3DLOCK_READONLY));
    if (ok) {
        out->width = kWidth;
        out->height = kHeight;
        out->rgba.resize((size_t)kWidth * kHeight * 4);
        for (int y = 0; y < kHeight; y++) {
            const uint8_t *s = (const uint8_t *)lr.pBits + (size_t)y * lr.Pitch;
            uint8_t *d = &out->rgba[(size_t)y * kWidth * 4];
            for (int x = 0; x < kWidth; x++, s += 4, d += 4) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
                d[3] = 255; // the frame has no alpha of its own
            }
        }
        bb->UnlockRect();
    }
    bb->Release();
    return ok;
}

// Sprites: alpha blending on, depth, lighting and culling off; End puts the game's states
// back.
void D3D9Device::SpriteBegin()
{
    inSprite = true;
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    dev->SetFVF(kSpriteFvf);
}

void D3D9Device::SpriteDraw(Texture *t, const SourceRect &src, uint32_t argb)
{
    // A sprite with alpha 0 (a fade at rest) changes no pixel; one whose picture failed to
    // load draws nothing.
    if (!inSprite || (argb >> 24) == 0 || !t)
        return;
    float tw = t ? (float)t->width : 1.0f, th = t ? (float)t->height : 1.0f;
    float w = (float)(src.right - src.left), h = (float)(src.bottom - src.top);
    float u0 = src.left / tw, v0 = src.top / th, u1 = src.right / tw, v1 = src.bottom / th;
    const float corner[4][4] = {{0, 0, u0, v0}, {w, 0, u1, v0}, {w, h, u1, v1}, {0, h, u0, v1}};
    SpriteVertex q[4];
    for (int i = 0; i < 4; i++) {
        Vec3 p = Vec3TransformCoord({corner[i][0], corner[i][1], 0}, spriteTransform);
        // Pixel centres sit on whole coordinates here: half a pixel back puts texel
        // centres on them.
        q[i] = {p.x - 0.5f, p.y - 0.5f, 0.0f, 1.0f, argb, corner[i][2], corner[i][3]};
    }
    BindTexture(t ? static_cast<D3DTexture *>(t)->tex : nullptr);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, q, sizeof(SpriteVertex));
}

void D3D9Device::SpriteEnd()
{
    if (!inSprite)
        return;
    inSprite = false;
    for (int s = 0; s < RS_COUNT; s++)
        dev->SetRenderState(kStateOf[s], rs[s]);
    dev->SetFVF(kQuadFvf);
}

} // namespace

Device *CreateD3D9Device(std::string *error)
{
    D3D9Device *d = new D3D9Device;
    std::string why;
    if (!d->Init(&why)) {
        delete d;
        if (error)
            *error = why;
        return nullptr;
    }
    return d;
}
