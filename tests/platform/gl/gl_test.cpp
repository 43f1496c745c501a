// gl_test.cpp -- the GL device's pictures against the lighting formula, sprites, pacing
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <vector>

#include "platform/gl/gl_device.h"
#include "platform/sdl/sdl_window.h"
#include "platform/shared/texture.h"
#include "platform/system.h"
#include "platform/window.h"
#include "tests/alloc_counter.h"

namespace {

// Draws frames through one shared GL device, reads them back as images and compares chosen pixels
// with values worked out on the CPU. The fixture makes the window and device once for the suite,
// so render states, lights and pacing carry over from one test to the next. A picture test creates
// its textures and meshes, draws between BeginScene and EndScene, reads the back buffer, presents
// and releases what it made. Two tests measure time and heap allocations instead, and the last
// one, outside the fixture, makes its own window to see device creation fail.
Device *gl;

class GLDeviceTest : public testing::Test {
  protected:
    // With no DISPLAY, or when an assertion here fails, gl stays null, and SetUp tells the two
    // cases apart for each test. Pacing is off so that Present does not hold the picture tests to
    // 60 frames a second.
    static void SetUpTestSuite()
    {
        if (!std::getenv("DISPLAY"))
            return;
        SdlQuietMessageBoxes(true);
        ASSERT_TRUE(SdlWindowBackend()->Create(false, "Quillmoor GL test"));
        std::string error;
        gl = CreateGLDevice(&error);
        ASSERT_TRUE(gl) << error;
        gl->SetPacing(false);
    }
    // The device goes before the window it draws into. Deleting a null gl, as when there was no
    // display, does nothing.
    static void TearDownTestSuite()
    {
        delete gl;
        gl = nullptr;
        SdlWindowBackend()->Destroy();
    }
    // The display is checked first because a missing one also leaves gl null, and that should
    // count as a skip. A null gl with a display present is a failure.
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY";
        ASSERT_TRUE(gl);
    }
};

struct Rgb {
    double r, g, b;
};

// Rows are packed without padding, four bytes a pixel. Alpha is dropped, and x and y must lie
// inside the picture.
Rgb Pixel(const Image &img, int x, int y)
{
    const uint8_t *p = &img.rgba[((size_t)y * img.width + x) * 4];
    return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
}

void ExpectNear(const Image &img, int x, int y, Rgb want, const char *what)
{
    Rgb got = Pixel(img, x, y);
    // Two steps of an 8-bit channel are allowed for rounding on the GPU. The extra millionth keeps
    // a difference of exactly two steps from failing through floating-point error.
    const double tol = 2.0 / 255 + 1e-6;
    EXPECT_NEAR(got.r, want.r, tol) << what << " red at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, tol) << what << " green at " << x << "," << y;
    EXPECT_NEAR(got.b, want.b, tol) << what << " blue at " << x << "," << y;
}

double Clamp01(double v)
{
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

struct D3 {
    double x, y, z;
};
D3 Sub(D3 a, D3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double Dot(D3 a, D3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The length must not be zero, or the division gives no usable vector.
D3 Norm(D3 a)
{
    double l = std::sqrt(Dot(a, a));
    return {a.x / l, a.y / l, a.z / l};
}

// The fixed-function vertex colour, straight from the formula: world-space
// lighting, diffuse and ambient clamped, the texture modulated in, specular after.
Rgb ExpectedLit(D3 v, D3 n, D3 eye, const Light *lights, int count, const Material &m,
                double globalAmbient, Rgb tex)
{
    // Sums over the lights, kept apart because ambient, diffuse and specular meet different
    // material colours and are clamped at different points.
    double amb[3] = {0, 0, 0}, dif[3] = {0, 0, 0}, spe[3] = {0, 0, 0};
    for (int i = 0; i < count; i++) {
        const Light &l = lights[i];
        D3 L;
        double att = 1;
        if (l.Type == LIGHT_DIRECTIONAL) {
            // Direction is the way the light travels, so its negative points from the vertex to
            // the light. Attenuation stays 1 whatever the distance.
            D3 d = Norm({l.Direction.x, l.Direction.y, l.Direction.z});
            L = {-d.x, -d.y, -d.z};
        } else {
            D3 d = Sub({l.Position.x, l.Position.y, l.Position.z}, v);
            double dist = std::sqrt(Dot(d, d));
            // Past its range a point light adds nothing, not even its ambient part. A vertex
            // exactly at the range is still lit.
            if (dist > l.Range)
                continue;
            L = {d.x / dist, d.y / dist, d.z / dist};
            att = 1 / (l.Attenuation0 + l.Attenuation1 * dist + l.Attenuation2 * dist * dist);
        }
        double nl = Dot(n, L);
        // The channels are walked as arrays from r, which relies on r, g and b being adjacent
        // floats in the colour type, as they are doubles in Rgb.
        const float *la = &l.Ambient.r, *ld = &l.Diffuse.r, *ls = &l.Specular.r;
        D3 e = Norm(Sub(eye, v));
        D3 h = Norm({e.x + L.x, e.y + L.y, e.z + L.z});
        // n is used at the length it is given. One an eighth as long cuts the diffuse term to 1/8
        // and, at Power 10, the specular term by 8 to the tenth, to almost nothing. The fmax keeps
        // a negative dot product from giving a positive highlight under an even power.
        double s = std::pow(std::fmax(Dot(n, h), 0), m.Power);
        for (int c = 0; c < 3; c++) {
            amb[c] += la[c] * att;
            // A vertex turned away from the light still gets its ambient part, but neither diffuse
            // nor specular.
            if (nl > 0) {
                dif[c] += ld[c] * nl * att;
                spe[c] += ls[c] * s * att;
            }
        }
    }
    const float *md = &m.Diffuse.r, *ma = &m.Ambient.r, *ms = &m.Specular.r, *me = &m.Emissive.r;
    const double *t = &tex.r;
    double out[3];
    for (int c = 0; c < 3; c++) {
        // For red in the grid below, with the directional light's ambient alone: 0.05 + 0.5 *
        // (0.376 + 0.1) = 0.288, and the texture's 0.753 brings it to 0.217. Specular has its own
        // clamp, so it can brighten a dark texel.
        double d = Clamp01(me[c] + ma[c] * (globalAmbient + amb[c]) + md[c] * dif[c]);
        out[c] = Clamp01(d * t[c] + Clamp01(ms[c] * spe[c]));
    }
    return {out[0], out[1], out[2]};
}

ColorValue Col(float r, float g, float b)
{
    return {r, g, b, 0};
}

} // namespace

// The grid and the squares share one scene and one read back. Expected grid colours come from
// ExpectedLit, fed with the same world positions, lights and material as the device.
TEST_F(GLDeviceTest, LitTexturedMeshMatchesTheLightingFormula)
{
    const float fov = 3.14159265f / 3, zn = 1, zf = 100;
    const Vec3 eye = {1, 2, -10};
    Mat4 view = MatrixLookAtLH(eye, {1, 2, 0}, {0, 1, 0});
    Mat4 proj = MatrixPerspectiveFovLH(fov, 4.0f / 3, zn, zf);
    // The projection's scale factors, about 1.299 across and 1.732 up. Dividing by them turns a
    // wanted screen position back into a point at a given depth.
    const float ys = 1 / std::tan(fov / 2), xs = ys / (4.0f / 3);
    const float depth = 15; // the grid's distance from the eye
    // Drawn at scale 8 like the scenery. Normals go through the world's inverse transpose
    // and are not renormalised: on the left, of length 8 as the scenery's are, they light
    // as unit normals; on the right, of length 1, as normals an eighth as long.
    const Vec3 shift = {0.5f, -0.25f, 0};
    Mat4 world = MatrixScaling(8, 8, 8) * MatrixTranslation(shift);
    const Vec3 normal = Vec3Normalize({0.3f, 0.2f, -1});
    auto leftHalf = [](int column) { return column < 6; };

    // A grid whose vertices project onto pixel centres, so the sampled pixels
    // carry a vertex's colour.
    const int cols = 13, rows = 10, step = 40, x0 = 80, y0 = 60;
    std::vector<MeshVertex> verts;
    std::vector<Vec3> worldPos;
    for (int j = 0; j < rows; j++)
        for (int i = 0; i < cols; i++) {
            // Pixel centre to clip coordinates: column 80 gives 80.5 / 320 - 1 = -0.748. The next
            // line undoes the projection, so that vertex has world x of 1 - 0.748 * 15 / 1.299,
            // about -7.64.
            float nx = (x0 + i * step + 0.5f) / 320 - 1, ny = 1 - (y0 + j * step + 0.5f) / 240;
            Vec3 w = {eye.x + nx * depth / xs, eye.y + ny * depth / ys, eye.z + depth};
            worldPos.push_back(w);
            // The inverse of the world matrix, undoing the shift before the scale, so that drawing
            // brings the vertex back to w.
            Vec3 local = (w - shift) * (1.0f / 8);
            verts.push_back({local, normal * (leftHalf(i) ? 8.0f : 1.0f), 0.5f, 0.5f});
        }
    std::vector<uint32_t> idx;
    for (int j = 0; j + 1 < rows; j++)
        for (int i = 0; i + 1 < cols; i++) {
            uint32_t tl = j * cols + i, tr = tl + 1, bl = tl + cols, br = bl + 1;
            // Counter-clockwise on screen (y down): the visible side under CULL_CW.
            uint32_t tri[6] = {tl, bl, br, tl, br, tr};
            idx.insert(idx.end(), tri, tri + 6);
        }
    MeshBuffers *grid =
        gl->CreateMeshBuffers(verts.data(), (int)verts.size(), idx.data(), (int)idx.size());
    ASSERT_TRUE(grid);

    Image solid;
    solid.width = solid.height = 4;
    // With every texel the same colour, the texture coordinate and filtering cannot affect the
    // expected value.
    for (int i = 0; i < 16; i++)
        solid.rgba.insert(solid.rgba.end(), {0xC0, 0xE0, 0xFF, 0xFF});
    Texture *tex = gl->CreateTexture(solid, 4, 4, FILTER_NONE, 0);
    ASSERT_TRUE(tex);

    Light lights[2] = {};
    lights[0].Type = LIGHT_DIRECTIONAL;
    lights[0].Diffuse = Col(0.7f, 0.7f, 0.7f);
    lights[0].Specular = Col(1, 1, 1);
    lights[0].Ambient = Col(0.1f, 0.05f, 0);
    lights[0].Direction = {1, -1, 0.5f};
    lights[1].Type = LIGHT_POINT;
    lights[1].Diffuse = Col(0.8f, 0.2f, 0);
    lights[1].Specular = Col(0.5f, 0.5f, 0.5f);
    lights[1].Ambient = Col(0.05f, 0.1f, 0.2f);
    lights[1].Position = {3, 1, 1};
    // The grid lies at z 5, four units from the light, so the range reaches a circle of radius
    // sqrt(81 - 16), about 8.06, around (3, 1). The grid starts at x -7.64, so part of it stays
    // outside.
    lights[1].Range = 9;
    lights[1].Attenuation0 = 0.5f;
    lights[1].Attenuation1 = 0.1f;
    lights[1].Attenuation2 = 0.02f;
    Material mat = {{0.6f, 0.7f, 0.8f, 1},
                    Col(0.5f, 0.5f, 0.5f),
                    Col(0.4f, 0.4f, 0.4f),
                    Col(0.05f, 0, 0.1f),
                    10};

    gl->BeginScene();
    gl->Clear(0xFF000000, 1);
    gl->SetRenderState(RS_ZENABLE, 1);
    gl->SetRenderState(RS_ZWRITEENABLE, 1);
    gl->SetRenderState(RS_ALPHABLENDENABLE, 0);
    gl->SetRenderState(RS_CULLMODE, CULL_CW);
    gl->SetRenderState(RS_LIGHTING, 1);
    gl->SetRenderState(RS_SPECULARENABLE, 1);
    gl->SetRenderState(RS_AMBIENT, 0x00606060);
    gl->SetTransform(TS_VIEW, view);
    gl->SetTransform(TS_PROJECTION, proj);
    gl->SetTransform(TS_WORLD, world);
    // Clears these slots of lights that an earlier test may have left on, since ExpectedLit counts
    // only the two set here.
    for (int i = 0; i < 4; i++)
        gl->LightEnable(i, false);
    gl->SetLight(0, lights[0]);
    // Slot 1 stays off between the two lights, so the device must go by which slots are enabled
    // and cannot simply take the first two.
    gl->SetLight(2, lights[1]);
    gl->LightEnable(0, true);
    gl->LightEnable(2, true);
    gl->SetMaterial(mat);
    gl->SetTexture(tex);
    // In two ranges, as subsets are drawn.
    const int half = (int)idx.size() / 6 * 3;
    gl->DrawMeshRange(grid, 0, half);
    gl->DrawMeshRange(grid, half, (int)idx.size() - half);

    // Unlit, untextured quads: one between the eye and the near plane (clipped),
    // then screen squares in order to show culling, blending and depth.
    gl->SetRenderState(RS_LIGHTING, 0);
    gl->SetRenderState(RS_ALPHABLENDENABLE, 1);
    gl->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    gl->SetTexture(nullptr);
    // Moving the world to the eye cancels the view's translation, and the view has no rotation, so
    // the quads below are given directly in eye space.
    gl->SetTransform(TS_WORLD, MatrixTranslation(eye));
    // At distance 0.6 this red quad would cover the whole view, whose half-width there is about
    // 0.46. If it were not clipped by the near plane at 1, it would spoil the probes.
    QuadVertex nearQuad[4] = {{-5, 5, 0.6f, 0xFFFF0000, 0, 0},
                              {-5, -5, 0.6f, 0xFFFF0000, 0, 0},
                              {5, -5, 0.6f, 0xFFFF0000, 0, 0},
                              {5, 5, 0.6f, 0xFFFF0000, 0, 0}};
    gl->DrawQuadFan(nearQuad);
    // The grid ends near rows 60 and 420, so squares starting at rows 5 and 440 lie on the clear
    // colour. A repeated position is a pair whose order matters: the second square tests blending
    // or depth against the first.
    struct Square {
        float x, y, dist;
        bool clockwise;
        uint32_t color, destBlend, zwrite;
    } squares[] = {
        {590, 5, 15, true, 0xFF00FF00, BLEND_INVSRCALPHA, 1},    // culled
        {5, 5, 15, false, 0xFF00FF00, BLEND_INVSRCALPHA, 1},     // drawn
        {5, 440, 15, false, 0xFF00FF00, BLEND_INVSRCALPHA, 1},   // green, then
        {5, 440, 15, false, 0x80FF0000, BLEND_INVSRCALPHA, 1},   // half red over it
        {590, 440, 15, false, 0xFF00FF00, BLEND_INVSRCALPHA, 1}, // green, then
        {590, 440, 15, false, 0x80FF0000, BLEND_ONE, 1},         // half red added
        {300, 5, 14, false, 0xFFFF0000, BLEND_INVSRCALPHA, 0},   // near, no depth write:
        {300, 5, 16, false, 0xFF0000FF, BLEND_INVSRCALPHA, 1},   // the far one shows
        {300, 440, 14, false, 0xFFFF0000, BLEND_INVSRCALPHA, 1}, // near with depth write:
        {300, 440, 16, false, 0xFF0000FF, BLEND_INVSRCALPHA, 1}, // the far one is hidden
    };
    for (const Square &sq : squares) {
        float x[4] = {sq.x, sq.x + 40, sq.x + 40, sq.x}, y[4] = {sq.y, sq.y, sq.y + 40, sq.y + 40};
        QuadVertex q[4];
        for (int k = 0; k < 4; k++) {
            int c = sq.clockwise ? k : 3 - k; // TL, TR, BR, BL runs clockwise on screen
            // Scaling by the distance undoes the perspective divide, so squares at 14 and 16 cover
            // the same 40 x 40 pixels and differ in depth alone.
            q[k] = {(x[c] / 320 - 1) * sq.dist / xs,
                    (1 - y[c] / 240) * sq.dist / ys,
                    sq.dist,
                    sq.color,
                    0,
                    0};
        }
        gl->SetRenderState(RS_DESTBLEND, sq.destBlend);
        gl->SetRenderState(RS_ZWRITEENABLE, sq.zwrite);
        gl->DrawQuadFan(q);
    }
    // Puts back the states the squares changed, for the tests that follow.
    gl->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    gl->SetRenderState(RS_ZWRITEENABLE, 1);
    gl->SetRenderState(RS_LIGHTING, 1);
    gl->EndScene();

    Image shot;
    ASSERT_TRUE(gl->ReadBackBuffer(&shot));
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);
    D3 unit = Norm({normal.x, normal.y, normal.z});
    D3 e = {eye.x, eye.y, eye.z};
    int inRange = 0;
    // Takes rows 1, 3, 5 and 7 and columns 1 to 11 by twos, 24 vertices in all, leaving out the
    // grid's outer edge, where a pixel might not be covered.
    for (int j = 1; j + 1 < rows; j += 2)
        for (int i = 1; i + 1 < cols; i += 2) {
            Vec3 w = worldPos[j * cols + i];
            D3 v = {w.x, w.y, w.z};
            inRange += Vec3Length(lights[1].Position - w) <= lights[1].Range;
            // The world matrix's inverse transpose divides normals by 8: length 8 on the left
            // becomes 1, and length 1 on the right becomes 1/8.
            double k = leftHalf(i) ? 1 : 1.0 / 8;
            D3 n = {unit.x * k, unit.y * k, unit.z * k};
            Rgb want = ExpectedLit(v, n, e, lights, 2, mat, 0x60 / 255.0,
                                   {0xC0 / 255.0, 0xE0 / 255.0, 1.0});
            ExpectNear(shot, x0 + i * step, y0 + j * step, want, "lit grid");
        }
    // Guards the test's own setup: with all 24 samples inside the range, or hardly any, the range
    // cut-off would go unchecked.
    EXPECT_GT(inRange, 3) << "the point light should reach part of the grid";
    EXPECT_LT(inRange, 24) << "and miss another part";
    // Alpha 0x80 is 128 / 255, about 0.502. Red over green then leaves green at 0.498, while
    // adding leaves it at 1.
    const double halfRed = 128 / 255.0;
    struct Probe {
        int x, y;
        Rgb want;
        const char *what;
    } probes[] = {
        {610, 25, {0, 0, 0}, "clockwise square"},
        {25, 25, {0, 1, 0}, "counter-clockwise square"},
        {25, 460, {halfRed, 1 - halfRed, 0}, "source alpha, inverse source alpha"},
        {610, 460, {halfRed, 1, 0}, "additive"},
        {320, 25, {0, 0, 1}, "depth write off"},
        {320, 460, {1, 0, 0}, "depth test less-or-equal"},
    };
    for (const Probe &p : probes)
        ExpectNear(shot, p.x, p.y, p.want, p.what);
    gl->Present();
    gl->ReleaseTexture(tex);
    gl->ReleaseMeshBuffers(grid);
}

TEST_F(GLDeviceTest, SpriteShowsPlacedTexelsAtPixelsWithColourMultiplied)
{
    // 16 x 16 picture: red, green / key grey, half-transparent white quadrants,
    // placed unscaled in a 32 x 32 texture (the rest transparent black).
    Image pic;
    pic.width = pic.height = 16;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            static const uint8_t q[4][4] = {
                {255, 0, 0, 255}, {0, 255, 0, 255}, {0x1E, 0x1E, 0x1E, 255}, {255, 255, 255, 128}};
            // Picks the quadrant by halves: x 10, y 3 gives 0 * 2 + 1, the green one.
            const uint8_t *c = q[(y / 8) * 2 + x / 8];
            pic.rgba.insert(pic.rgba.end(), c, c + 4);
        }
    // The last argument is the colour key: texels of this grey must come out transparent, though
    // their own alpha is 255.
    Texture *tex = gl->CreateTexture(pic, 32, 32, FILTER_NONE, 0xFF1E1E1E);
    ASSERT_TRUE(tex);

    const Rgb bg = {0x20 / 255.0, 0x40 / 255.0, 0x60 / 255.0};
    gl->BeginScene();
    gl->Clear(0xFF204060, 1);
    gl->SetRenderState(RS_ALPHABLENDENABLE, 0); // Begin turns blending on itself
    gl->SetRenderState(RS_CULLMODE, CULL_CCW);  // and culling off: the quad is CW on screen
    // Sprite 1: twice the size at (100, 50), coloured (a .75, r 1, g .5, b .25).
    gl->SpriteSetTransform(MatrixScaling(2, 2, 1) * MatrixTranslation(100, 50, 0));
    gl->SpriteBegin();
    gl->SpriteDraw(tex, {0, 0, 32, 32}, 0xC0FF8040);
    gl->SpriteEnd();
    // Sprite 2: one texel per pixel at (300, 200), a cut-out of the red quadrant.
    gl->SpriteSetTransform(MatrixTranslation(300, 200, 0));
    gl->SpriteBegin();
    gl->SpriteDraw(tex, {2, 2, 10, 10}, 0xFFFFFFFF);
    gl->SpriteEnd();
    gl->EndScene();

    Image shot;
    ASSERT_TRUE(gl->ReadBackBuffer(&shot));
    // Source-over blending on the clear colour. The rounded 0.75, 0.5 and 0.25 stand for 0xC0,
    // 0x80 and 0x40 over 255, well within ExpectNear's tolerance.
    auto over = [&](Rgb c, double a) {
        return Rgb{c.r * a + bg.r * (1 - a), c.g * a + bg.g * (1 - a), c.b * a + bg.b * (1 - a)};
    };
    // For sprite 1, pixel 108 is texel (108 - 100) / 2 = 4, in the red quadrant, and pixel 140 is
    // texel 20, past the 16-texel picture. For sprite 2, which starts at texel 2, pixel 306 is
    // texel 8, the first green one, and pixel 308 is the first outside. Shifting the sprite by one
    // pixel would break the edge cases.
    struct Case {
        int x, y;
        Rgb want;
        const char *what;
    } cases[] = {
        {108, 58, over({1, 0, 0}, 0.75), "red quadrant, coloured"},
        {124, 58, over({0, 0.5, 0}, 0.75), "green quadrant, coloured"},
        {108, 74, bg, "keyed quadrant"},
        {124, 74, over({1, 0.5, 0.25}, 0.75 * 128 / 255), "half-transparent quadrant"},
        {140, 58, bg, "transparent rest of the texture"},
        {99, 58, bg, "left of the sprite"},
        {300, 200, {1, 0, 0}, "first texel of the cut-out"},
        {305, 205, {1, 0, 0}, "inside the cut-out"},
        {306, 200, {0, 1, 0}, "the cut-out reaches the green quadrant"},
        {300, 206, bg, "the cut-out reaches the keyed quadrant"},
        {308, 200, bg, "right of the cut-out"},
        {300, 208, bg, "below the cut-out"},
        {299, 200, bg, "left of the cut-out"},
    };
    for (const Case &c : cases)
        ExpectNear(shot, c.x, c.y, c.want, c.what);
    gl->Present();
    gl->ReleaseTexture(tex);
}

TEST_F(GLDeviceTest, MipmappedTextureSeenFromAfarShowsTheMeanOfItsTexels)
{
    // An 8 x 4 checker of red and blue texels, drawn an eighth of its size: the sampler
    // reads the deepest levels, which must exist and hold the mean (an incomplete
    // chain samples black).
    Image pic;
    pic.width = 8;
    pic.height = 4;
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 8; x++) {
            uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
            const uint8_t *c = (x + y) % 2 ? blue : red;
            pic.rgba.insert(pic.rgba.end(), c, c + 4);
        }
    Texture *tex = gl->CreateTexture(pic, 8, 4, FILTER_NONE | MIP_CHAIN, 0);
    ASSERT_TRUE(tex);
    gl->BeginScene();
    // Green occurs in neither texel colour, so a sprite that misses the pixel fails just as a
    // black sample does. Half red and half blue averages 127.5 in each of those channels.
    gl->Clear(0xFF00FF00, 1);
    gl->SpriteSetTransform(MatrixScaling(0.125f, 0.125f, 1) * MatrixTranslation(40, 40, 0));
    gl->SpriteBegin();
    gl->SpriteDraw(tex, {0, 0, 8, 4}, 0xFFFFFFFF);
    gl->SpriteEnd();
    gl->EndScene();
    Image shot;
    ASSERT_TRUE(gl->ReadBackBuffer(&shot));
    ExpectNear(shot, 40, 40, {128 / 255.0, 0, 128 / 255.0}, "the far checker");
    gl->Present();
    gl->ReleaseTexture(tex);
}

TEST_F(GLDeviceTest, PresentPacesAtSixtyFramesPerSecond)
{
    gl->SetPacing(true);
    // The clock starts before the first frame, which starts the ticks: a slow first swap
    // would otherwise let the next frame go at once and the count come out a frame short.
    double t0 = Seconds();
    gl->Present();
    for (int i = 0; i < 30; i++) {
        gl->BeginScene();
        gl->Clear(0xFF000000, 1);
        gl->EndScene();
        gl->Present();
    }
    double paced = Seconds() - t0;
    gl->SetPacing(false);
    // Thirty frames follow the first Present, ideally 0.5 seconds. Asking for 29 ticks allows one
    // frame of slack, and the loose upper limit spares a busy machine.
    EXPECT_GE(paced, 29.0 / 60) << "faster than 60 frames per second";
    EXPECT_LT(paced, 3.0) << "far slower than 60 frames per second";
}

TEST_F(GLDeviceTest, AWarmFrameAllocatesNothing)
{
    MeshVertex v[3] = {{{0, 0, 5}, {0, 0, -1}, 0, 0},
                       {{0, 1, 5}, {0, 0, -1}, 0, 1},
                       {{1, 0, 5}, {0, 0, -1}, 1, 0}};
    uint32_t idx[3] = {0, 1, 2};
    MeshBuffers *mb = gl->CreateMeshBuffers(v, 3, idx, 3);
    Image img;
    img.width = img.height = 1;
    img.rgba = {255, 255, 255, 255};
    Texture *tex = gl->CreateTexture(img, 4, 4, FILTER_NONE, 0);
    ASSERT_TRUE(mb && tex);
    // An all-zero quad covers no pixels but still goes through the DrawQuadFan call being
    // measured.
    QuadVertex quad[4] = {};
    Light light = {};
    light.Type = LIGHT_POINT;
    light.Range = 10;
    light.Attenuation0 = 1;
    // Kept outside the lambda so that later frames can reuse the pixel storage the first one
    // filled.
    Image shot;
    auto frame = [&](int i) {
        gl->BeginScene();
        gl->Clear(0xFF000000, 1);
        // The view differs from frame to frame and the light goes on and off, so the count
        // includes frames where state really changes.
        gl->SetTransform(TS_VIEW, MatrixTranslation(0, 0, (float)i));
        gl->SetTransform(TS_PROJECTION, MatrixPerspectiveFovLH(1, 4.0f / 3, 1, 100));
        gl->SetTransform(TS_WORLD, MatrixIdentity());
        gl->SetLight(2, light);
        gl->LightEnable(2, i % 2 == 0);
        gl->SetRenderState(RS_LIGHTING, 1);
        gl->SetTexture(tex);
        gl->DrawMeshRange(mb, 0, 3);
        gl->SetRenderState(RS_LIGHTING, 0);
        gl->DrawQuadFan(quad);
        gl->SpriteSetTransform(MatrixTranslation(10, 10, 0));
        gl->SpriteBegin();
        gl->SpriteDraw(tex, {0, 0, 4, 4}, 0x80FFFFFF);
        gl->SpriteEnd();
        gl->SetRenderState(RS_LIGHTING, 1);
        gl->EndScene();
        gl->ReadBackBuffer(&shot);
        gl->Present();
        SdlWindowBackend()->PumpEvents();
    };
    // The warm-up frame, left uncounted, since first use may allocate.
    frame(0);
    allocations = 0;
    countAllocations = true;
    for (int i = 1; i < 4; i++)
        frame(i);
    // Counting stops before the check, so that anything the test framework allocates is not
    // included.
    countAllocations = false;
    EXPECT_EQ(allocations, 0);
    gl->ReleaseTexture(tex);
    gl->ReleaseMeshBuffers(mb);
}

// A 640 x 480 window is drawn into directly; a kept frame goes through the offscreen
// picture. Both must show the same picture; the two buffers' formats may round a
// channel differently, by one step at most.
TEST_F(GLDeviceTest, AFrameDrawnIntoTheWindowMatchesAKeptOne)
{
    MeshVertex v[3] = {{{-1, -1, 4}, {0, 0, -1}, 0, 0},
                       {{0, 1.5f, 3}, {0, 0, -1}, 0, 1},
                       {{1.5f, -1, 5}, {0, 0, -1}, 1, 0}};
    uint32_t idx[3] = {0, 1, 2};
    MeshBuffers *mb = gl->CreateMeshBuffers(v, 3, idx, 3);
    Image img;
    img.width = img.height = 2;
    img.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    Texture *tex = gl->CreateTexture(img, 2, 2, FILTER_NONE | MIP_CHAIN, 0);
    ASSERT_TRUE(mb && tex);
    Material mat = {};
    mat.Diffuse = {1, 1, 1, 1};
    mat.Ambient = {1, 1, 1, 1};
    auto draw = [&]() {
        gl->BeginScene();
        gl->Clear(0xFF203040, 1);
        gl->SetTransform(TS_VIEW, MatrixIdentity());
        gl->SetTransform(TS_PROJECTION, MatrixPerspectiveFovLH(1, 4.0f / 3, 1, 100));
        gl->SetTransform(TS_WORLD, MatrixIdentity());
        gl->SetRenderState(RS_CULLMODE, CULL_NONE); // whatever an earlier test left
        gl->SetMaterial(mat);
        gl->SetTexture(tex);
        gl->DrawMeshRange(mb, 0, 3);
        gl->SpriteSetTransform(MatrixTranslation(20, 30, 0));
        gl->SpriteBegin();
        gl->SpriteDraw(tex, {0, 0, 2, 2}, 0xC0FFFFFF);
        gl->SpriteEnd();
        gl->EndScene();
    };
    Image direct, kept;
    draw();
    ASSERT_TRUE(gl->ReadBackBuffer(&direct)); // before Present: the window's back buffer
    gl->Present();
    gl->KeepFrames(true);
    draw();
    gl->Present();
    ASSERT_TRUE(gl->ReadBackBuffer(&kept)); // after Present: the kept picture
    gl->KeepFrames(false);
    ASSERT_EQ(direct.rgba.size(), kept.rgba.size());
    int worst = 0;
    // Compares every byte, alpha included. The bytes promote to int before subtracting, so a
    // negative difference does not wrap.
    for (size_t i = 0; i < kept.rgba.size(); i++)
        worst = std::max(worst, std::abs(direct.rgba[i] - kept.rgba[i]));
    EXPECT_LE(worst, 1);
    size_t background = 0;
    for (size_t i = 0; i < kept.rgba.size(); i += 4)
        background += kept.rgba[i] == 0x20 && kept.rgba[i + 1] == 0x30 && kept.rgba[i + 2] == 0x40;
    // size / 4 is the number of pixels, 307200 at 640 x 480. More than half must be exactly the
    // clear colour, and at least about 1000 must not, so two equally blank pictures cannot pass.
    EXPECT_GT(background, kept.rgba.size() / 8) << "the clear colour is missing";
    EXPECT_LT(background, kept.rgba.size() / 4 - 1000) << "the triangle is missing";
    gl->ReleaseTexture(tex);
    gl->ReleaseMeshBuffers(mb);
}

// An opaque mesh draw skips blending, which must change no pixel: the same lit, textured
// mesh drawn with an opaque texture and with one whose only see-through texel it never
// samples (so it is blended) gives the same picture bit for bit.
TEST_F(GLDeviceTest, AnOpaqueMeshDrawnWithoutBlendingLooksTheSameAsBlended)
{
    MeshVertex v[3] = {{{-1, -1, 4}, {0, 0, -1}, 0, 0},
                       {{0, 1.5f, 3}, {0, 0, -1}, 0, 0.5f},
                       {{1.5f, -1, 5}, {0, 0, -1}, 0.5f, 0}};
    uint32_t idx[3] = {0, 1, 2};
    MeshBuffers *mb = gl->CreateMeshBuffers(v, 3, idx, 3);
    Image pic;
    pic.width = pic.height = 8;
    for (int i = 0; i < 64; i++) {
        // The casts keep the low byte: at i = 40, i * 7 = 280 becomes 24. This gives neighbouring
        // texels distinct colours.
        const uint8_t c[4] = {(uint8_t)(i * 4), (uint8_t)(255 - i * 3), (uint8_t)(i * 7), 255};
        pic.rgba.insert(pic.rgba.end(), c, c + 4);
    }
    Texture *opaque = gl->CreateTexture(pic, 8, 8, FILTER_NONE, 0);
    // The mesh's coordinates stop at 0.5, which is position 4 of 8, so even bilinear filtering
    // reaches no further than texel 4.
    pic.rgba[(5 * 8 + 5) * 4 + 3] = 0; // texel (5, 5): never sampled below
    Texture *seeThrough = gl->CreateTexture(pic, 8, 8, FILTER_NONE, 0);
    ASSERT_TRUE(mb && opaque && seeThrough);
    // Without this difference both draws could take the same path, and their matching would prove
    // nothing.
    ASSERT_TRUE(opaque->opaque && !seeThrough->opaque);
    Material mat = {};
    mat.Diffuse = {0.9f, 0.8f, 0.7f, 1};
    mat.Ambient = {0.9f, 0.8f, 0.7f, 1};
    mat.Specular = {0.5f, 0.5f, 0.5f, 1};
    mat.Power = 8;
    Light light = {};
    light.Type = LIGHT_DIRECTIONAL;
    light.Diffuse = {0.7f, 0.7f, 0.7f, 0};
    light.Specular = {1, 1, 1, 0};
    light.Direction = {0.3f, -0.5f, 1};
    // Captures mat by reference, so the alpha changed further down takes effect in the third draw.
    // A failed ASSERT leaves only this lambda, not the test.
    auto draw = [&](Texture *t, Image *out) {
        gl->BeginScene();
        gl->Clear(0xFF3050A0, 1);
        gl->SetTransform(TS_VIEW, MatrixIdentity());
        gl->SetTransform(TS_PROJECTION, MatrixPerspectiveFovLH(1, 4.0f / 3, 1, 100));
        gl->SetTransform(TS_WORLD, MatrixIdentity());
        // Set afresh for each draw, so the pictures differ only by texture or material, not by
        // states left from before.
        const std::pair<RenderState, uint32_t> states[] = {{RS_ZENABLE, 1},
                                                           {RS_ZWRITEENABLE, 1},
                                                           {RS_ALPHABLENDENABLE, 1},
                                                           {RS_SRCBLEND, BLEND_SRCALPHA},
                                                           {RS_DESTBLEND, BLEND_INVSRCALPHA},
                                                           {RS_CULLMODE, CULL_NONE},
                                                           {RS_LIGHTING, 1},
                                                           {RS_SPECULARENABLE, 1}};
        for (const auto &st : states)
            gl->SetRenderState(st.first, st.second);
        gl->SetLight(0, light);
        gl->LightEnable(0, true);
        gl->SetMaterial(mat);
        gl->SetTexture(t);
        gl->DrawMeshRange(mb, 0, 3);
        gl->EndScene();
        ASSERT_TRUE(gl->ReadBackBuffer(out));
        gl->Present();
    };
    Image a, b;
    draw(opaque, &a);
    draw(seeThrough, &b);
    ASSERT_EQ(a.rgba.size(), b.rgba.size());
    size_t differ = 0, background = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        differ += std::memcmp(&a.rgba[i], &b.rgba[i], 4) != 0;
        background += a.rgba[i] == 0x30 && a.rgba[i + 1] == 0x50 && a.rgba[i + 2] == 0xA0;
    }
    EXPECT_EQ(differ, 0u);
    EXPECT_LT(background, a.rgba.size() / 4 - 1000) << "the triangle is missing";
    // Half see-through, the same mesh is blended: the background shows through.
    mat.Diffuse.a = 0.5f;
    draw(opaque, &b);
    differ = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        differ += std::memcmp(&a.rgba[i], &b.rgba[i], 4) != 0;
    EXPECT_GT(differ, 1000u);
    // Slot 0 is switched off so that this light does not reach later tests.
    gl->LightEnable(0, false);
    gl->ReleaseTexture(opaque);
    gl->ReleaseTexture(seeThrough);
    gl->ReleaseMeshBuffers(mb);
}

// Being in another suite, this runs when the fixture's window is not up, so it can create and
// destroy one itself.
TEST(GLDeviceErrors, WithoutOpenGL33TheDeviceSaysSoAndGivesNull)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY";
    setenv("MESA_GL_VERSION_OVERRIDE", "3.0", 1); // Mesa then refuses a 3.3 core context
    SdlQuietMessageBoxes(true);
    ASSERT_TRUE(SdlWindowBackend()->Create(false, "Quillmoor GL test"));
    std::string error;
    Device *d = CreateGLDevice(&error);
    // The window and the override are both gone before the result is looked at, because the skip
    // below returns early.
    SdlWindowBackend()->Destroy();
    unsetenv("MESA_GL_VERSION_OVERRIDE");
    // Getting a device means the driver offered 3.3 in spite of the override, so there is no error
    // text to check.
    if (d)
        GTEST_SKIP() << "this driver ignores the version override";
    EXPECT_NE(error.find("OpenGL 3.3"), std::string::npos) << error;
}
