// gl_device.cpp -- the fixed-function device on OpenGL 3.3 or WebGL 2: a 640x480 frame,
// drawn straight into a window of that size or offscreen and scaled into any other
#include "platform/gl/gl_device.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "core/mesh.h"
#include "platform/gl/gl_api.h"
#include "platform/gl/gl_shader.h"
#include "platform/gl/gl_surface.h"
#include "platform/shared/gfx_defaults.h"
#include "platform/shared/texture.h"

static const int kWidth = 640, kHeight = 480;
static const int kQuadRing = 4096; // quads in the streaming vertex buffer
static const int kHandOverTriangles = 128;
static const int kWholeEvery = 60; // a kept frame is drawn and shown whole this often

// A frame of sprites alone (the title) is kept back until Present, and only the part
// that differs from the last such frame is drawn and shown, into a window that keeps
// the rest: drawing the whole title picture every frame kept a software renderer busy
// for half a core. Each Clear and each sprite of the frame is one of these.
struct SpriteOp {
    bool clear;
    Texture *texture;
    unsigned long long serial; // the texture's, unlike any made later at the same address
    SourceRect src;
    Mat4 transform;
    uint32_t argb; // a Clear's colour
    float depth;   // a Clear's depth
};

// Bit for bit: a changed float, even to an equal value, is a change.
static bool SameOp(const SpriteOp &a, const SpriteOp &b)
{
    return a.clear == b.clear && a.texture == b.texture && a.serial == b.serial &&
           a.src.left == b.src.left && a.src.top == b.src.top && a.src.right == b.src.right &&
           a.src.bottom == b.src.bottom &&
           std::memcmp(&a.transform, &b.transform, sizeof a.transform) == 0 && a.argb == b.argb &&
           std::memcmp(&a.depth, &b.depth, sizeof a.depth) == 0;
}

// Uniform locations of the one program.
struct Uniforms {
    GLint world, normalMatrix, view, proj, lighting, specularOn, eye, globalAmbient;
    GLint matDiffuse, matAmbient, matSpecular, matEmissive, matPower;
    GLint lightCount, lightPoint[4], lightPos[4], lightToward[4], lightDiffuse[4];
    GLint lightSpecular[4], lightAmbient[4], lightRange[4], lightAtt[4];
    GLint tex;
};

struct GLDevice : Device {
    bool context = false;
    GLuint program = 0, fbo = 0, colorTex = 0, depthRb = 0, quadVao = 0, quadVbo = 0;
    GLuint whiteTex = 0; // bound for untextured draws
    int quadNext = 0;    // the ring's next free quad
    // This frame's draws so far, for handing the first mesh to the renderer early.
    MeshBuffers *lastMesh = nullptr;
    int frameTriangles = 0;
    bool handedOver = false;
    bool firstSceneEnded = false; // start-up's warm-up scene has been waited for
    Uniforms u;
    double sceneStart = 0, slowestCall = 0; // while measuring
    // Frames of sprites alone (see SpriteOp): this one's ops are being kept back; the
    // window and the frame still hold the picture of lastOps.
    bool keeping = false, lastKept = false;
    int keptFrames = 0; // since the last one drawn whole
    std::vector<SpriteOp> ops, lastOps;

    Mat4 world, view, proj, spriteTransform;
    uint32_t rs[RS_COUNT];
    Light lights[4];
    bool lightOn[4] = {};
    Material material;
    Texture *texture = nullptr;
    bool inSprite = false;
    bool blendOn = false; // what GL has, which an opaque draw may leave out
    bool paced = true;
    bool keepFrames = false;
    bool windowDepth = false; // the window has a depth buffer of its own
    // This frame is drawn straight into the window (it is exactly 640 x 480 and no
    // frame needs keeping); otherwise into the offscreen picture, scaled at Present.
    bool direct = false;
    // What the program holds differs from the state above.
    bool worldDirty = true, cameraDirty = true; // camera: view and projection
    bool lightsDirty = true, materialDirty = true, shadingDirty = true;

    bool Init(std::string *error);
    ~GLDevice() override;
    void ApplyStates();
    void Flush3D();
    void BindTexture(Texture *t);
    void DrawFan(const QuadVertex v[4]);
    bool BlendWanted() const { return rs[RS_ALPHABLENDENABLE] || inSprite; }
    bool OpaqueMeshDraw() const;
    void UseBlend(bool on);
    void ClearNow(uint32_t argb, float depth);
    void DrawSpriteNow(const SpriteOp &op);
    void Keep(const SpriteOp &op);
    void StopKeeping();
    void DrawKept(const ScreenRect *clip);
    ScreenRect ChangedPart() const;
    void PresentKept(double sent);

    void BeginScene() override;
    void Clear(uint32_t argb, float depth) override;
    void EndScene() override;
    void Present() override;
    void SetTransform(TransformType t, const Mat4 &m) override;
    void SetRenderState(RenderState s, uint32_t value) override;
    void SetLight(int index, const Light &light) override;
    void LightEnable(int index, bool enable) override;
    void SetMaterial(const Material &m) override;
    void SetTexture(Texture *t) override { texture = t; }
    void DrawQuadFan(const QuadVertex v[4]) override;
    Texture *CreateTexture(const Image &img, int width, int height, int filter, uint32_t colorKey,
                           const std::vector<Image> *mips = nullptr) override;
    void ReleaseTexture(Texture *t) override;
    MeshBuffers *CreateMeshBuffers(const MeshVertex *v, int vertexCount, const uint32_t *indices,
                                   int indexCount) override;
    void DrawMeshRange(MeshBuffers *mb, int firstIndex, int indexCount) override;
    void ReleaseMeshBuffers(MeshBuffers *mb) override;
    bool ReadBackBuffer(Image *out) override;
    void SpriteSetTransform(const Mat4 &m) override { spriteTransform = m; }
    void SpriteBegin() override;
    void SpriteDraw(Texture *t, const SourceRect &src, uint32_t argb) override;
    void SpriteEnd() override;
    void SetPacing(bool on) override;
    void KeepFrames(bool keep) override { keepFrames = keep; }
    GLuint Target() const { return direct ? 0 : fbo; }
    bool offscreenSized = false; // the offscreen picture has its storage
    void SizeOffscreen(bool full);
};

static double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Times one draw or upload while the device is measuring: the first draw in a new
// combination of states is where a driver builds its code for it.
struct CallClock {
    GLDevice *d;
    double start;
    explicit CallClock(GLDevice *device) : d(device), start(device->measuring ? Now() : 0) {}
    ~CallClock()
    {
        if (d->measuring)
            d->slowestCall = std::max(d->slowestCall, Now() - start);
    }
};

static GLenum BlendFactor(uint32_t b)
{
    switch (b) {
    case BLEND_ZERO:
        return GL_ZERO;
    case BLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case BLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    default:
        return GL_ONE;
    }
}

// What normals go through for lighting, as the fixed-function pipeline has it: the
// inverse transpose of the world matrix (its 3 x 3 cofactors over its determinant), not
// renormalised after. The pipeline lights in camera space with the world-view matrix's;
// the view only turns and moves, so world space gives the same. A singular world (the
// game lights none) keeps its own 3 x 3, as the pipeline keeps a singular matrix.
static void NormalMatrix(const Mat4 &w, float n[9])
{
    const float a = w._11, b = w._12, c = w._13, d = w._21, e = w._22, f = w._23, g = w._31,
                h = w._32, i = w._33;
    const float cof[9] = {e * i - f * h, f * g - d * i, d * h - e * g, c * h - b * i, a * i - c * g,
                          b * g - a * h, b * f - c * e, c * d - a * f, a * e - b * d};
    float det = a * cof[0] + b * cof[1] + c * cof[2];
    const float own[9] = {a, b, c, d, e, f, g, h, i};
    for (int k = 0; k < 9; k++)
        n[k] = det != 0 ? cof[k] / det : own[k];
}

static void Uniform3(GLint loc, ColorValue c)
{
    glUniform3f(loc, c.r, c.g, c.b);
}

static void Uniform3(GLint loc, uint32_t argb)
{
    glUniform3f(loc, ((argb >> 16) & 255) / 255.0f, ((argb >> 8) & 255) / 255.0f,
                (argb & 255) / 255.0f);
}

bool GLDevice::Init(std::string *error)
{
    context = GlSurfaceCreate(error);
    if (!context)
        return false;
    windowDepth = GlSurfaceHasDepth();
    program = BuildFixedFunctionProgram(error);
    if (!program)
        return false;
    glUseProgram(program);
    auto loc = [this](const char *name) { return glGetUniformLocation(program, name); };
    u.world = loc("world");
    u.normalMatrix = loc("normalMatrix");
    u.view = loc("view");
    u.proj = loc("proj");
    u.lighting = loc("lighting");
    u.specularOn = loc("specularOn");
    u.eye = loc("eye");
    u.globalAmbient = loc("globalAmbient");
    u.matDiffuse = loc("matDiffuse");
    u.matAmbient = loc("matAmbient");
    u.matSpecular = loc("matSpecular");
    u.matEmissive = loc("matEmissive");
    u.matPower = loc("matPower");
    for (int i = 0; i < 4; i++) {
        char name[32];
        auto at = [&](const char *array) {
            std::snprintf(name, sizeof name, "%s[%d]", array, i);
            return loc(name);
        };
        u.lightPoint[i] = at("lightPoint");
        u.lightPos[i] = at("lightPos");
        u.lightToward[i] = at("lightToward");
        u.lightDiffuse[i] = at("lightDiffuse");
        u.lightSpecular[i] = at("lightSpecular");
        u.lightAmbient[i] = at("lightAmbient");
        u.lightRange[i] = at("lightRange");
        u.lightAtt[i] = at("lightAtt");
    }
    u.lightCount = loc("lightCount");
    u.tex = loc("tex");
    glUniform1i(u.tex, 0);

    // The game's picture: 640 x 480 colour and depth.
    // Untextured draws sample one opaque white texel, which leaves their colour as it is.
    // Whatever texture happened to be bound instead would decide which code the driver
    // builds for the draw, and so how many times it builds it.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTex);
    glBindTexture(GL_TEXTURE_2D, whiteTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    glGenTextures(1, &colorTex);
    glBindTexture(GL_TEXTURE_2D, colorTex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenRenderbuffers(1, &depthRb);
    SizeOffscreen(true);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        *error = "the OpenGL driver refuses a 640x480 colour and depth framebuffer";
        return false;
    }
    glViewport(0, 0, kWidth, kHeight);
    // Found complete at its size, it keeps its storage only while frames need it.
    SizeOffscreen(false);

    // One ring of quads for the quad fans and sprites.
    glGenVertexArrays(1, &quadVao);
    glBindVertexArray(quadVao);
    glGenBuffers(1, &quadVbo);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER, kQuadRing * 4 * sizeof(QuadVertex), nullptr, GL_STREAM_DRAW);
    quadNext = 0;
    glEnableVertexAttribArray(ATTR_POS);
    glVertexAttribPointer(ATTR_POS, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          (void *)offsetof(QuadVertex, x));
    glEnableVertexAttribArray(ATTR_COLOR);
#if QM_GLES
    // No BGRA attributes here: DrawFan swaps each colour to R, G, B, A in memory.
    glVertexAttribPointer(ATTR_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(QuadVertex),
                          (void *)offsetof(QuadVertex, color));
#else
    // ARGB in a little-endian word is B, G, R, A in memory.
    glVertexAttribPointer(ATTR_COLOR, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(QuadVertex),
                          (void *)offsetof(QuadVertex, color));
#endif
    glEnableVertexAttribArray(ATTR_UV);
    glVertexAttribPointer(ATTR_UV, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          (void *)offsetof(QuadVertex, u));
    // Quads have no normal (lit, they get only ambient and emissive light); meshes
    // have no colour (unlit, they are white).
    glVertexAttrib3f(ATTR_NORMAL, 0, 0, 0);
    glVertexAttrib4f(ATTR_COLOR, 1, 1, 1, 1);

    ops.reserve(64); // a frame of sprites makes no allocation
    lastOps.reserve(64);
    world = view = proj = spriteTransform = MatrixIdentity();
    DefaultRenderStates(rs);
    std::memset(lights, 0, sizeof lights);
    std::memset(&material, 0, sizeof material);
    ApplyStates();
    GlSurfaceSetPacing(paced);
    // A frame of sprites alone clears only the part it draws again, and a driver may draw
    // a clear within a scissor as a quad, with code of its own: built now, not in the
    // title's second frame. Into the window, which the first frame clears whole.
    if (windowDepth && GlSurfaceCanShowPart()) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
        direct = true;
        ClearNow(0xFF000000, 1.0f);
        direct = false;
        glDisable(GL_SCISSOR_TEST);
    }
    return true;
}

GLDevice::~GLDevice()
{
    if (context && GlSurfaceMakeCurrent()) {
        glDeleteProgram(program);
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &colorTex);
        glDeleteTextures(1, &whiteTex);
        glDeleteRenderbuffers(1, &depthRb);
        glDeleteBuffers(1, &quadVbo);
        glDeleteVertexArrays(1, &quadVao);
        GlSurfaceDestroy();
    }
}

// Puts the render states into GL; sprites override some of them between Begin and End.
void GLDevice::ApplyStates()
{
    if (rs[RS_ZENABLE] && !inSprite) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(rs[RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    UseBlend(BlendWanted());
    if (inSprite)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    else
        glBlendFunc(BlendFactor(rs[RS_SRCBLEND]), BlendFactor(rs[RS_DESTBLEND]));
    // Culling clockwise on screen is GL's back face with the default CCW front.
    if (rs[RS_CULLMODE] == CULL_NONE || inSprite) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(rs[RS_CULLMODE] == CULL_CW ? GL_CCW : GL_CW);
    }
    shadingDirty = true;
}

void GLDevice::UseBlend(bool on)
{
    if (on == blendOn)
        return;
    if (on)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    blendOn = on;
}

// Every fragment of this mesh draw comes out with alpha 1: an opaque texture (or none)
// and an opaque material. Blended by source alpha over inverse source alpha, such a
// fragment is its own colour exactly, so blending it would only read the frame for
// nothing, a quarter of a software renderer's shading.
bool GLDevice::OpaqueMeshDraw() const
{
    if (rs[RS_SRCBLEND] != BLEND_SRCALPHA || rs[RS_DESTBLEND] != BLEND_INVSRCALPHA)
        return false;
    if (texture && !texture->opaque)
        return false;
    // Unlit, a mesh takes the constant white of the colour it has none of.
    return !rs[RS_LIGHTING] || material.Diffuse.a >= 1.0f;
}

// Brings the program's uniforms up to date for a 3-D draw.
void GLDevice::Flush3D()
{
    if (worldDirty) {
        glUniformMatrix4fv(u.world, 1, GL_FALSE, &world._11);
        float n[9];
        NormalMatrix(world, n);
        glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, n);
        worldDirty = false;
    }
    if (cameraDirty) {
        // Depth comes out in [0, 1]; GL wants [-1, 1]: z' = 2z - w.
        Mat4 p = proj;
        for (int r = 0; r < 4; r++)
            p.At(r, 2) = 2 * proj.At(r, 2) - proj.At(r, 3);
        glUniformMatrix4fv(u.view, 1, GL_FALSE, &view._11);
        glUniformMatrix4fv(u.proj, 1, GL_FALSE, &p._11);
        Mat4 inv;
        if (MatrixInverse(&inv, view))
            glUniform3f(u.eye, inv._41, inv._42, inv._43);
        cameraDirty = false;
    }
    if (shadingDirty) {
        glUniform1i(u.lighting, rs[RS_LIGHTING] ? 1 : 0);
        glUniform1i(u.specularOn, rs[RS_SPECULARENABLE] ? 1 : 0);
        Uniform3(u.globalAmbient, rs[RS_AMBIENT]);
        shadingDirty = false;
    }
    if (lightsDirty) {
        int n = 0;
        for (int k = 0; k < 4; k++) {
            if (!lightOn[k])
                continue;
            const Light &l = lights[k];
            int i = n++;
            // A spot is lit as a point light: the game places none.
            glUniform1i(u.lightPoint[i], l.Type != LIGHT_DIRECTIONAL ? 1 : 0);
            glUniform3f(u.lightPos[i], l.Position.x, l.Position.y, l.Position.z);
            Vec3 toward = Vec3Normalize(l.Direction) * -1.0f;
            glUniform3f(u.lightToward[i], toward.x, toward.y, toward.z);
            Uniform3(u.lightDiffuse[i], l.Diffuse);
            Uniform3(u.lightSpecular[i], l.Specular);
            Uniform3(u.lightAmbient[i], l.Ambient);
            glUniform1f(u.lightRange[i], l.Range);
            glUniform3f(u.lightAtt[i], l.Attenuation0, l.Attenuation1, l.Attenuation2);
        }
        glUniform1i(u.lightCount, n);
        lightsDirty = false;
    }
    if (materialDirty) {
        const Material &m = material;
        glUniform4f(u.matDiffuse, m.Diffuse.r, m.Diffuse.g, m.Diffuse.b, m.Diffuse.a);
        Uniform3(u.matAmbient, m.Ambient);
        Uniform3(u.matSpecular, m.Specular);
        Uniform3(u.matEmissive, m.Emissive);
        glUniform1f(u.matPower, m.Power);
        materialDirty = false;
    }
    BindTexture(texture);
}

void GLDevice::BindTexture(Texture *t)
{
    glBindTexture(GL_TEXTURE_2D, t ? t->glName : whiteTex);
}

// The offscreen picture at its size, or at one pixel: a software driver keeps its 2.5 MB
// of colour and depth in memory, which a window of the picture's own size never uses.
void GLDevice::SizeOffscreen(bool full)
{
    int w = full ? kWidth : 1, h = full ? kHeight : 1;
    glBindTexture(GL_TEXTURE_2D, colorTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    offscreenSized = full;
}

void GLDevice::BeginScene()
{
    // A software renderer pays a whole pass over the picture for the copy into the
    // window, so a window of the picture's own size is drawn into directly.
    int w = 0, h = 0;
    GlSurfaceSize(&w, &h);
    direct = w == kWidth && h == kHeight && windowDepth && !keepFrames;
    keeping = direct && GlSurfaceCanShowPart();
    if (!direct && !offscreenSized)
        SizeOffscreen(true);
    ops.clear();
    lastMesh = nullptr;
    frameTriangles = 0;
    handedOver = false;
    if (measuring) {
        sceneStart = Now();
        slowestCall = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, Target());
    glViewport(0, 0, kWidth, kHeight);
}

void GLDevice::EndScene()
{
    // Start-up's scene, never shown, draws one of each kind so the renderer builds its
    // code then. A browser's GPU process builds it only as it runs the draws, after the
    // game has sent them: reading a pixel back waits for that, which would otherwise fall
    // in the first frame shown (tens of milliseconds in software WebGL).
    if (!firstSceneEnded) {
        firstSceneEnded = true;
        uint8_t pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    }
}

void GLDevice::Clear(uint32_t argb, float depth)
{
    if (keeping) {
        SpriteOp op = {};
        op.clear = true;
        op.argb = argb;
        op.depth = depth;
        Keep(op);
        return;
    }
    ClearNow(argb, depth);
}

void GLDevice::ClearNow(uint32_t argb, float depth)
{
    glBindFramebuffer(GL_FRAMEBUFFER, Target());
    // Clearing ignores the depth-write state.
    glDepthMask(GL_TRUE);
    glClearColor(((argb >> 16) & 255) / 255.0f, ((argb >> 8) & 255) / 255.0f, (argb & 255) / 255.0f,
                 1.0f);
#if QM_GLES
    glClearDepthf(depth);
#else
    glClearDepth(depth);
#endif
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthMask(rs[RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
}

// The 640 x 480 picture scaled into the window, aspect kept, black bars around.
ScreenRect LetterboxRect(int windowWidth, int windowHeight)
{
    int64_t w = windowWidth > 0 ? windowWidth : 0, h = windowHeight > 0 ? windowHeight : 0;
    int64_t dw = w, dh = w * kHeight / kWidth;
    if (dh > h) {
        dh = h;
        dw = h * kWidth / kHeight;
    }
    return {(int)((w - dw) / 2), (int)((h - dh) / 2), (int)dw, (int)dh};
}

void GLDevice::Present()
{
    double sent = measuring ? Now() : 0;
    if (keeping) {
        PresentKept(sent);
        return;
    }
    lastKept = false; // a swap leaves the next frame's buffer undefined
    if (!direct) {
        int w = kWidth, h = kHeight;
        GlSurfaceSize(&w, &h);
        ScreenRect r = LetterboxRect(w, h);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glViewport(0, 0, w, h);
        // Bars only where the picture leaves some; at its own size it is copied, not filtered.
        bool fills = r.x == 0 && r.y == 0 && r.w == w && r.h == h;
        if (!fills) {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        bool same = r.w == kWidth && r.h == kHeight;
        glBlitFramebuffer(0, 0, kWidth, kHeight, r.x, r.y, r.x + r.w, r.y + r.h,
                          GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, kWidth, kHeight);
    }
    if (!measuring) {
        GlSurfaceSwap();
        return;
    }
    glFinish();
    double rendered = Now();
    double paced = GlSurfaceSwap();
    double swapped = Now();
    lastFrame = {sent - sceneStart, rendered - sent, paced, swapped - rendered - paced,
                 slowestCall};
}

void GLDevice::SetTransform(TransformType t, const Mat4 &m)
{
    if (t == TS_WORLD) {
        world = m;
        worldDirty = true;
    } else if (t == TS_VIEW) {
        view = m;
        cameraDirty = true;
    } else if (t == TS_PROJECTION) {
        proj = m;
        cameraDirty = true;
    }
}

void GLDevice::SetRenderState(RenderState s, uint32_t value)
{
    if ((unsigned)s >= RS_COUNT || rs[s] == value)
        return;
    rs[s] = value;
    if (!inSprite)
        ApplyStates();
}

void GLDevice::SetLight(int index, const Light &light)
{
    if (index < 0 || index >= 4)
        return;
    lights[index] = light;
    lightsDirty = true;
}

void GLDevice::LightEnable(int index, bool enable)
{
    if (index < 0 || index >= 4)
        return;
    lightOn[index] = enable;
    lightsDirty = true;
}

void GLDevice::SetMaterial(const Material &m)
{
    material = m;
    materialDirty = true;
}

// On the desktop each quad goes to the next free place of the ring: rewriting vertices a
// queued draw still reads makes a software renderer finish the whole frame so far first.
// When the ring is full it gets fresh storage; the draws in flight keep the old one.
void GLDevice::DrawFan(const QuadVertex v[4])
{
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    const GLsizeiptr size = 4 * sizeof(QuadVertex);
#if QM_GLES
    // WebGL maps no buffers, and writing into part of a buffer that queued draws still
    // read makes the browser copy it or wait for them (in software WebGL a tenth or more
    // of a frame for a score of quads), so each quad gets fresh storage of its own. The
    // colours go up as R, G, B, A bytes.
    QuadVertex q[4];
    for (int i = 0; i < 4; i++) {
        q[i] = v[i];
        uint32_t c = v[i].color;
        q[i].color = (c & 0xff00ff00u) | ((c >> 16) & 0xffu) | ((c & 0xffu) << 16);
    }
    glBufferData(GL_ARRAY_BUFFER, size, q, GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
#else
    if (quadNext == kQuadRing) {
        glBufferData(GL_ARRAY_BUFFER, kQuadRing * 4 * sizeof(QuadVertex), nullptr, GL_STREAM_DRAW);
        quadNext = 0;
    }
    void *p = glMapBufferRange(GL_ARRAY_BUFFER, quadNext * size, size,
                               GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT |
                                   GL_MAP_UNSYNCHRONIZED_BIT);
    if (!p)
        return;
    std::memcpy(p, v, size);
    glUnmapBuffer(GL_ARRAY_BUFFER);
    glDrawArrays(GL_TRIANGLE_FAN, quadNext * 4, 4);
    quadNext++;
#endif
}

void GLDevice::DrawQuadFan(const QuadVertex v[4])
{
    StopKeeping();
    CallClock clock(this);
    UseBlend(BlendWanted());
    Flush3D();
    DrawFan(v);
}

// Levels 1 and down of the bound texture, as BuildMipChain makes them. The game makes
// them rather than the driver: a software renderer draws every level as a separate
// pass, which made loading a stage's textures take tens of milliseconds.
static void UploadMipChain(const std::vector<Image> &levels)
{
    for (size_t i = 0; i < levels.size(); i++)
        glTexImage2D(GL_TEXTURE_2D, (GLint)i + 1, GL_RGBA8, levels[i].width, levels[i].height, 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, levels[i].rgba.data());
}

Texture *GLDevice::CreateTexture(const Image &img, int width, int height, int filter,
                                 uint32_t colorKey, const std::vector<Image> *mips)
{
    CallClock clock(this);
    // A picture that placing leaves as it is goes up as it is; its mip chain may have
    // been made ahead, off the frame.
    Image placedCopy;
    const Image *placed = PlacedPicture(img, width, height, filter, colorKey, &placedCopy, &mips);
    if (!placed)
        return nullptr;
    Texture *t = new Texture;
    t->width = width;
    t->height = height;
    t->mipmaps = (filter & MIP_CHAIN) != 0;
    t->opaque = ImageOpaque(*placed); // its mip levels are then opaque too
    static unsigned long long made;
    t->serial = ++made;
    glGenTextures(1, &t->glName);
    glBindTexture(GL_TEXTURE_2D, t->glName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Filtering first: a driver that meets level 0 of a texture whose filter may want
    // levels below makes room for a whole mip chain, a third more memory.
    bool chain = (filter & MIP_CHAIN) != 0;
    if (!chain)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    chain ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Row 0 is the picture's top and v = 0, as the game's texture coordinates expect.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 placed->rgba.data());
    if (chain) {
        // A chain made ahead is used when it fits the picture.
        bool fits = mips && !mips->empty() && (*mips)[0].width == std::max(width / 2, 1) &&
                    (*mips)[0].height == std::max(height / 2, 1);
        if (fits) {
            UploadMipChain(*mips);
        } else {
            std::vector<Image> levels;
            BuildMipChain(*placed, &levels);
            UploadMipChain(levels);
        }
    }
    return t;
}

void GLDevice::ReleaseTexture(Texture *t)
{
    if (!t)
        return;
    StopKeeping(); // a kept sprite may show it
    if (texture == t)
        texture = nullptr;
    if (GlSurfaceMakeCurrent())
        glDeleteTextures(1, &t->glName);
    delete t;
}

MeshBuffers *GLDevice::CreateMeshBuffers(const MeshVertex *v, int vertexCount,
                                         const uint32_t *indices, int indexCount)
{
    CallClock clock(this);
    if (!MeshDataValid(v, vertexCount, indices, indexCount))
        return nullptr;
    MeshBuffers *mb = new MeshBuffers;
    mb->vertexCount = vertexCount;
    mb->indexCount = indexCount;
    glGenVertexArrays(1, &mb->vao);
    glBindVertexArray(mb->vao);
    glGenBuffers(1, &mb->vbo);
    glBindBuffer(GL_ARRAY_BUFFER, mb->vbo);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)vertexCount * sizeof(MeshVertex), v, GL_STATIC_DRAW);
    glGenBuffers(1, &mb->ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mb->ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)indexCount * sizeof(uint32_t), indices,
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(ATTR_POS);
    glVertexAttribPointer(ATTR_POS, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          (void *)offsetof(MeshVertex, pos));
    glEnableVertexAttribArray(ATTR_NORMAL);
    glVertexAttribPointer(ATTR_NORMAL, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          (void *)offsetof(MeshVertex, normal));
    glEnableVertexAttribArray(ATTR_UV);
    glVertexAttribPointer(ATTR_UV, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          (void *)offsetof(MeshVertex, u));
    glBindVertexArray(quadVao);
    return mb;
}

void GLDevice::DrawMeshRange(MeshBuffers *mb, int firstIndex, int indexCount)
{
    if (!mb || firstIndex < 0 || indexCount <= 0 || firstIndex > mb->indexCount ||
        indexCount > mb->indexCount - firstIndex)
        return;
    StopKeeping();
    CallClock clock(this);
    // A software renderer starts on a frame only when it is flushed, and spends most of
    // it on the scenery drawn first. So the first mesh of some size goes to its threads
    // as soon as the next one starts, to be filled in while the rest is sent; handing
    // over more often costs more than it saves.
    if (!handedOver && mb != lastMesh && frameTriangles >= kHandOverTriangles) {
        glFlush();
        handedOver = true;
    }
    lastMesh = mb;
    frameTriangles += indexCount / 3;
    UseBlend(BlendWanted() && !OpaqueMeshDraw());
    Flush3D();
    glBindVertexArray(mb->vao);
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT,
                   (void *)((size_t)firstIndex * sizeof(uint32_t)));
}

void GLDevice::ReleaseMeshBuffers(MeshBuffers *mb)
{
    if (!mb)
        return;
    if (GlSurfaceMakeCurrent()) {
        glDeleteBuffers(1, &mb->vbo);
        glDeleteBuffers(1, &mb->ibo);
        glDeleteVertexArrays(1, &mb->vao);
    }
    delete mb;
}

bool GLDevice::ReadBackBuffer(Image *out)
{
    StopKeeping();
    out->width = kWidth;
    out->height = kHeight;
    out->rgba.resize((size_t)kWidth * kHeight * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, Target());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, out->rgba.data());
    // GL's rows run bottom-up; swap them in place so the top row comes first.
    uint8_t *p = out->rgba.data();
    size_t stride = (size_t)kWidth * 4;
    for (int y = 0; y < kHeight / 2; y++) {
        uint8_t *a = p + y * stride, *b = p + (kHeight - 1 - y) * stride;
        for (size_t i = 0; i < stride; i++) {
            uint8_t t = a[i];
            a[i] = b[i];
            b[i] = t;
        }
    }
    // The frame has no alpha of its own.
    for (size_t i = 3; i < out->rgba.size(); i += 4)
        p[i] = 255;
    return true;
}

void GLDevice::SpriteBegin()
{
    inSprite = true;
    ApplyStates();
    // Pixels to clip space: top-left origin, y down, depth fixed inside the range.
    Mat4 pixels = {2.0f / kWidth, 0, 0, 0, 0, -2.0f / kHeight, 0, 0, 0, 0, 0, 0, -1, 1, 0, 1};
    Mat4 id = MatrixIdentity();
    glUniformMatrix4fv(u.world, 1, GL_FALSE, &id._11);
    glUniformMatrix4fv(u.view, 1, GL_FALSE, &id._11);
    glUniformMatrix4fv(u.proj, 1, GL_FALSE, &pixels._11);
    glUniform1i(u.lighting, 0);
    glUniform1i(u.specularOn, 0);
    worldDirty = cameraDirty = true;
}

void GLDevice::SpriteDraw(Texture *t, const SourceRect &src, uint32_t argb)
{
    if (!inSprite || !t) // a picture that failed to load draws nothing
        return;
    SpriteOp op = {};
    op.texture = t;
    op.serial = t ? t->serial : 0;
    op.src = src;
    op.transform = spriteTransform;
    op.argb = argb;
    if (keeping)
        Keep(op);
    else
        DrawSpriteNow(op);
}

void GLDevice::DrawSpriteNow(const SpriteOp &op)
{
    // Sprites blend by their alpha and write no depth: one with alpha 0 (a fade at
    // rest) changes no pixel, and filling the screen with it costs a software
    // renderer a whole pass.
    if ((op.argb >> 24) == 0)
        return;
    CallClock clock(this);
    Texture *t = op.texture;
    const SourceRect &src = op.src;
    float tw = t ? (float)t->width : 1.0f, th = t ? (float)t->height : 1.0f;
    float w = (float)(src.right - src.left), h = (float)(src.bottom - src.top);
    float u0 = src.left / tw, v0 = src.top / th, u1 = src.right / tw, v1 = src.bottom / th;
    const float corner[4][4] = {{0, 0, u0, v0}, {w, 0, u1, v0}, {w, h, u1, v1}, {0, h, u0, v1}};
    QuadVertex q[4];
    for (int i = 0; i < 4; i++) {
        Vec3 p = Vec3TransformCoord({corner[i][0], corner[i][1], 0}, op.transform);
        q[i] = {p.x, p.y, 0, op.argb, corner[i][2], corner[i][3]};
    }
    BindTexture(t);
    UseBlend(true);
    DrawFan(q);
}

void GLDevice::Keep(const SpriteOp &op)
{
    ops.push_back(op);
}

// Something other than sprites is drawn: the frame is drawn as usual from here on.
void GLDevice::StopKeeping()
{
    if (!keeping)
        return;
    keeping = false;
    DrawKept(nullptr);
}

// Draws the ops kept so far, within clip (GL window coordinates) when there is one.
void GLDevice::DrawKept(const ScreenRect *clip)
{
    if (clip) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(clip->x, clip->y, clip->w, clip->h);
    }
    bool wasInSprite = inSprite;
    for (const SpriteOp &op : ops) {
        if (op.clear) {
            if (inSprite)
                SpriteEnd();
            ClearNow(op.argb, op.depth);
        } else {
            if (!inSprite)
                SpriteBegin();
            DrawSpriteNow(op);
        }
    }
    if (inSprite && !wasInSprite)
        SpriteEnd();
    else if (!inSprite && wasInSprite)
        SpriteBegin();
    if (clip)
        glDisable(GL_SCISSOR_TEST);
}

// The part of the picture where this frame's ops differ from the last frame's, in GL
// window coordinates; empty when nothing differs.
ScreenRect GLDevice::ChangedPart() const
{
    int x0 = kWidth, y0 = kHeight, x1 = 0, y1 = 0; // pixels, top-left origin
    auto grow = [&](const SpriteOp &op) {
        if (op.clear) {
            x0 = y0 = 0;
            x1 = kWidth;
            y1 = kHeight;
            return;
        }
        float w = (float)(op.src.right - op.src.left), h = (float)(op.src.bottom - op.src.top);
        const float corner[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        for (const auto &c : corner) {
            Vec3 p = Vec3TransformCoord({c[0], c[1], 0}, op.transform);
            // A pixel beyond the edge, for the filtering; anything odd is the whole picture.
            bool sane = p.x > -1e6f && p.x < 1e6f && p.y > -1e6f && p.y < 1e6f;
            x0 = std::min(x0, sane ? (int)std::floor(p.x) - 1 : 0);
            y0 = std::min(y0, sane ? (int)std::floor(p.y) - 1 : 0);
            x1 = std::max(x1, sane ? (int)std::ceil(p.x) + 1 : kWidth);
            y1 = std::max(y1, sane ? (int)std::ceil(p.y) + 1 : kHeight);
        }
    };
    for (size_t i = 0; i < ops.size(); i++)
        if (!SameOp(ops[i], lastOps[i])) {
            grow(ops[i]);
            grow(lastOps[i]);
        }
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, kWidth);
    y1 = std::min(y1, kHeight);
    if (x1 <= x0 || y1 <= y0)
        return {0, 0, 0, 0};
    return {x0, kHeight - y1, x1 - x0, y1 - y0};
}

// Present for a frame of sprites alone: the whole of it after anything else was shown,
// after the window lost its picture and every kWholeEvery frames; else only what changed.
void GLDevice::PresentKept(double sent)
{
    keeping = false;
    bool whole = !lastKept || ops.size() != lastOps.size() || GlSurfaceLostPicture() ||
                 ++keptFrames >= kWholeEvery;
    ScreenRect part = {0, 0, kWidth, kHeight};
    if (whole)
        keptFrames = 0;
    else
        part = ChangedPart();
    if (part.w > 0)
        DrawKept(whole ? nullptr : &part);
    double rendered = 0;
    if (measuring) {
        glFinish();
        rendered = Now();
    }
    double paced = GlSurfaceShowPart(part.x, part.y, part.w, part.h);
    lastKept = true;
    ops.swap(lastOps);
    if (measuring)
        lastFrame = {sent - sceneStart, rendered - sent, paced, Now() - rendered - paced,
                     slowestCall};
}

void GLDevice::SpriteEnd()
{
    if (!inSprite)
        return;
    inSprite = false;
    ApplyStates();
    worldDirty = cameraDirty = true;
}

void GLDevice::SetPacing(bool on)
{
    paced = on;
    GlSurfaceSetPacing(on);
}

Device *CreateGLDevice(std::string *error)
{
    GLDevice *d = new GLDevice;
    if (!d->Init(error)) {
        delete d;
        return nullptr;
    }
    return d;
}
