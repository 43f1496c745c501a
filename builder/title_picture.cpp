// title_picture.cpp -- the title picture (a moonlit moor, a castle, the little dragon) and the
// "PUSH ENTER" letters
//
// The picture is painted back to front at 640 x 480 and placed in the top-left corner of a
// transparent 1024 x 1024 file; the game's texture keeps its top 512 rows and shows them
// one texel per pixel.
#include <cmath>
#include <vector>

#include "builder/font.h"
#include "builder/media.h"
#include "builder/paint.h"
#include "builder/rng.h"

static const int W = 640, H = 480;

struct Pt {
    float x, y;
};

// Even-odd polygon fill, 4 x 4 samples a pixel.
static void FillPolygon(Image &img, const std::vector<Pt> &poly, Color c, float alpha = 1.0f)
{
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const Pt &p : poly) {
        minX = std::fmin(minX, p.x);
        maxX = std::fmax(maxX, p.x);
        minY = std::fmin(minY, p.y);
        maxY = std::fmax(maxY, p.y);
    }
    for (int y = (int)std::floor(minY); y <= (int)std::ceil(maxY); y++)
        for (int x = (int)std::floor(minX); x <= (int)std::ceil(maxX); x++) {
            int inside = 0;
            for (int sy = 0; sy < 4; sy++)
                for (int sx = 0; sx < 4; sx++) {
                    float px = x + (sx + 0.5f) / 4.0f, py = y + (sy + 0.5f) / 4.0f;
                    bool in = false;
                    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
                        const Pt &a = poly[i], &b = poly[j];
                        if ((a.y > py) != (b.y > py) &&
                            px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x)
                            in = !in;
                    }
                    inside += in;
                }
            BlendPixel(img, x, y, c, alpha * inside / 16.0f);
        }
}

static void FillRect(Image &img, float x0, float y0, float x1, float y1, Color c,
                     float alpha = 1.0f)
{
    FillPolygon(img, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, c, alpha);
}

// An ellipse lit as a rounded body: moonlight from the upper left, a cool rim on the right.
static void FillBody(Image &img, float cx, float cy, float rx, float ry, float angle, Color base,
                     float light = 1.0f)
{
    float ca = std::cos(angle), sa = std::sin(angle);
    float r = std::fmax(rx, ry) + 2.0f;
    for (int y = (int)std::floor(cy - r); y <= (int)std::ceil(cy + r); y++)
        for (int x = (int)std::floor(cx - r); x <= (int)std::ceil(cx + r); x++) {
            float d = EllipseDistance(x + 0.5f, y + 0.5f, cx, cy, rx, ry, angle);
            float cov = Coverage(d);
            if (cov <= 0.0f)
                continue;
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            float ux = (dx * ca + dy * sa) / rx, uy = (-dx * sa + dy * ca) / ry;
            // back to screen orientation for the normal
            float nx = ux * ca - uy * sa, ny = ux * sa + uy * ca;
            float nz = std::sqrt(std::fmax(0.0f, 1.0f - nx * nx - ny * ny));
            float lambert = std::fmax(0.0f, -0.55f * nx - 0.6f * ny + 0.58f * nz);
            float rim = std::pow(Clamp01(nx * 0.8f + 0.2f), 3.0f) * (1.0f - nz);
            Color c = base * (0.45f + 0.75f * lambert * light) +
                      Color{0.25f, 0.35f, 0.55f} * (rim * 0.6f);
            BlendPixel(img, x, y, {Clamp01(c.r), Clamp01(c.g), Clamp01(c.b)}, cov);
        }
}

// Adds light: c times strength, clamped (for glows).
static void AddLight(Image &img, int x, int y, Color c)
{
    if (x < 0 || y < 0 || x >= img.width || y >= img.height)
        return;
    float *p = img.At(x, y);
    p[0] = Clamp01(p[0] + c.r);
    p[1] = Clamp01(p[1] + c.g);
    p[2] = Clamp01(p[2] + c.b);
}

static void Glow(Image &img, float cx, float cy, float radius, Color c)
{
    for (int y = (int)(cy - radius); y <= (int)(cy + radius); y++)
        for (int x = (int)(cx - radius); x <= (int)(cx + radius); x++) {
            float d =
                std::sqrt((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy));
            if (d >= radius)
                continue;
            float f = 1.0f - d / radius;
            AddLight(img, x, y, c * (f * f * f));
        }
}

// A ridge line across the picture: y of the skyline at x
static float Ridge(float x, float baseY, float amplitude, int period, uint32_t seed)
{
    return baseY - amplitude * TileFbm(x / W, 0.3f, period, 4, seed);
}

static void FillBelow(Image &img, float (*ridge)(float), Color top, Color bottom)
{
    for (int x = 0; x < W; x++) {
        float ry = ridge(x + 0.5f);
        for (int y = (int)std::floor(ry); y < H; y++) {
            float cov = Clamp01(y + 1.0f - ry);
            float t = Clamp01((y - ry) / 120.0f);
            Color c = Mix(top, bottom, t);
            BlendPixel(img, x, y, c, cov);
        }
    }
}

static float FarRidge(float x)
{
    return Ridge(x, 318.0f, 70.0f, 6, 301);
}
static float HillRidge(float x)
{
    // the castle hill rises on the right
    float hill = 60.0f * std::exp(-std::pow((x - 520.0f) / 120.0f, 2.0f));
    return Ridge(x, 348.0f, 30.0f, 4, 302) - hill;
}
static float NearRidge(float x)
{
    // the dragon's knoll, left of the middle
    float knoll = 46.0f * std::exp(-std::pow((x - 232.0f) / 150.0f, 2.0f));
    return 372.0f - knoll - 10.0f * TileFbm(x / W, 0.7f, 8, 3, 303);
}

static void PaintSky(Image &img)
{
    const Color zenith = Hex(0x070b26), mid = Hex(0x18205a), low = Hex(0x3d3470),
                horizon = Hex(0x8a5a78);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            float t = y / 330.0f;
            Color c = t < 0.55f ? Mix(zenith, mid, t / 0.55f)
                                : (t < 0.85f ? Mix(mid, low, (t - 0.55f) / 0.3f)
                                             : Mix(low, horizon, Clamp01((t - 0.85f) / 0.15f)));
            // wisps of thin cloud, lit faintly by the moon
            float u = x / (float)W, v = y / (float)H;
            float cloud = TileFbmXY(u, v * 0.5f, 3, 6, 5, 311);
            float band = SmoothStep(0.52f, 0.75f, cloud) * SmoothStep(0.05f, 0.3f, v) *
                         (1.0f - SmoothStep(0.55f, 0.7f, v));
            c = Mix(c, Hex(0x6a6aa0), band * 0.35f);
            float grain = TileNoise(u, v, 160, 312) - 0.5f;
            c = c + Color{1, 1, 1} * (grain * 0.012f);
            SetPixel(img, x, y, c);
        }
    // stars, fewer toward the horizon
    uint32_t s = 321;
    for (int i = 0; i < 260; i++) {
        float x = RandomRange(s, 0, W), y = RandomRange(s, 0, 300);
        float b = RandomUnit(s);
        if (RandomUnit(s) < y / 300.0f)
            continue;
        Color tint = Mix(Hex(0xcfd8ff), Hex(0xfff0d0), RandomUnit(s));
        float size = 0.5f + b * b * 1.2f;
        FillCircle(img, x, y, size, tint, 0.35f + 0.65f * b);
        if (b > 0.93f) {
            // a few bright ones twinkle
            for (int k = 1; k < 7; k++) {
                float f = 0.5f * (1.0f - k / 7.0f);
                AddLight(img, (int)x + k, (int)y, tint * f);
                AddLight(img, (int)x - k, (int)y, tint * f);
                AddLight(img, (int)x, (int)y + k, tint * f);
                AddLight(img, (int)x, (int)y - k, tint * f);
            }
            Glow(img, x, y, 6.0f, tint * 0.25f);
        }
    }
}

static void PaintMoon(Image &img, float cx, float cy, float r)
{
    Glow(img, cx, cy, r * 4.0f, Hex(0x3a3050) * 0.9f);
    Glow(img, cx, cy, r * 1.8f, Hex(0x6a6070) * 0.6f);
    for (int y = (int)(cy - r - 2); y <= (int)(cy + r + 2); y++)
        for (int x = (int)(cx - r - 2); x <= (int)(cx + r + 2); x++) {
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            float d = std::sqrt(dx * dx + dy * dy);
            float cov = Coverage(d - r);
            if (cov <= 0.0f)
                continue;
            float u = dx / r * 0.5f + 0.5f, v = dy / r * 0.5f + 0.5f;
            float maria = SmoothStep(0.5f, 0.7f, TileFbm(u * 0.6f, v * 0.6f, 3, 4, 331));
            float crater = TileFbm(u, v, 12, 2, 332);
            float limb = std::sqrt(Clamp01(1.0f - (d / r) * (d / r)));
            Color c = Mix(Hex(0xfbf3d8), Hex(0xc8bfa8), maria * 0.7f + crater * 0.2f);
            c = c * (0.78f + 0.22f * limb);
            BlendPixel(img, x, y, c, cov);
        }
}

// A thin band of moonlit mist lying in the valley
static void PaintMist(Image &img, float y0, float depth, float strength)
{
    for (int y = (int)(y0 - depth); y < (int)(y0 + depth); y++)
        for (int x = 0; x < W; x++) {
            float band = 1.0f - std::fabs((y - y0) / depth);
            float wisp = TileFbmXY(x / (float)W, y / (float)H, 4, 16, 4, 351);
            BlendPixel(img, x, y, Hex(0x8a86b8),
                       strength * band * band * SmoothStep(0.35f, 0.8f, wisp));
        }
}

static void PaintCastle(Image &img)
{
    const Color dark = Hex(0x120f2a), edge = Hex(0x2a2650);
    float baseY = 300.0f;
    // walls and towers: x0, x1, top
    struct Block {
        float x0, x1, top;
        bool roof, merlons;
    };
    const Block blocks[] = {
        {440, 600, 262, false, true}, // curtain wall
        {452, 480, 222, true, false}, // west tower
        {500, 540, 176, true, false}, // keep
        {548, 572, 210, true, false}, // east tower
        {586, 606, 240, true, false}, // small tower
        {478, 502, 240, false, true}, // gatehouse
    };
    for (const Block &b : blocks) {
        FillRect(img, b.x0, b.top, b.x1, baseY, dark);
        if (b.merlons)
            for (float x = b.x0; x + 6 <= b.x1; x += 10)
                FillRect(img, x, b.top - 6, x + 6, b.top, dark);
        if (b.roof) {
            float mid = (b.x0 + b.x1) * 0.5f, h = (b.x1 - b.x0) * 1.25f;
            FillPolygon(img, {{b.x0 - 3, b.top}, {mid, b.top - h}, {b.x1 + 3, b.top}}, dark);
            // the moon catches the roof's left slope
            StrokeLine(img, b.x0 - 2, b.top - 1, mid, b.top - h + 1, 1.2f, edge, 0.8f);
        }
    }
    // a pennant on the keep
    StrokeLine(img, 520, 126, 520, 100, 1.5f, dark);
    FillPolygon(img, {{520, 100}, {536, 105}, {520, 110}}, Hex(0x7a2030));
    // lit windows with a warm glow
    const Pt windows[] = {{463, 236}, {468, 252}, {515, 196}, {527, 196}, {520, 222}, {558, 226},
                          {560, 246}, {595, 252}, {490, 256}, {455, 276}, {575, 276}, {535, 270}};
    for (const Pt &w : windows) {
        Glow(img, w.x, w.y, 12.0f, Hex(0x804010) * 0.5f);
        FillRect(img, w.x - 2, w.y - 4, w.x + 2, w.y + 3, Hex(0xffd070));
        FillCircle(img, w.x, w.y - 4, 2.0f, Hex(0xffd070));
    }
}

// Points of a quadratic curve
static Pt Bezier(Pt a, Pt b, Pt c, float t)
{
    float u = 1.0f - t;
    return {u * u * a.x + 2 * u * t * b.x + t * t * c.x,
            u * u * a.y + 2 * u * t * b.y + t * t * c.y};
}

// The little dragon sitting on its knoll, feet at about y 318, looking toward the castle.
static void PaintDragon(Image &img)
{
    const Color green = Hex(0x4cae5c), darkGreen = Hex(0x2e7a44), belly = Hex(0xf0d99a),
                wing = Hex(0xc9a462), spike = Hex(0xe68a2e), horn = Hex(0xf5e6c0);
    // a soft shadow on the grass
    FillEllipse(img, 236, 322, 62, 9, 0, Hex(0x05040c), 0.5f);
    // tail: curls round to the left in front of the knoll
    Pt t0 = {206, 300}, t1 = {140, 330}, t2 = {150, 282};
    for (int i = 40; i >= 0; i--) {
        float t = i / 40.0f;
        Pt p = Bezier(t0, t1, t2, t);
        FillBody(img, p.x, p.y, 15.0f * (1.0f - 0.7f * t), 15.0f * (1.0f - 0.7f * t), 0, green);
    }
    // the arrow tip of the tail
    FillPolygon(img, {{146, 290}, {136, 266}, {162, 276}}, spike);
    // wings behind the body, raised in greeting
    std::vector<Pt> leftWing = {{218, 236}, {168, 184}, {176, 208}, {158, 214},
                                {174, 230}, {160, 242}, {196, 256}};
    std::vector<Pt> rightWing = {{256, 232}, {306, 170}, {304, 198}, {322, 200},
                                 {308, 220}, {322, 232}, {276, 252}};
    FillPolygon(img, leftWing, wing * 0.7f);
    FillPolygon(img, rightWing, wing);
    StrokeLine(img, 218, 236, 168, 184, 3.0f, darkGreen);
    StrokeLine(img, 256, 232, 306, 170, 3.0f, darkGreen);
    StrokeLine(img, 170, 188, 176, 208, 1.5f, darkGreen, 0.8f);
    StrokeLine(img, 302, 176, 304, 198, 1.5f, darkGreen, 0.8f);
    // body and belly
    FillBody(img, 236, 276, 38, 44, -0.08f, green);
    FillBody(img, 240, 284, 24, 33, -0.08f, belly);
    for (int i = 0; i < 5; i++) {
        float y = 262 + i * 10.5f;
        float half = 22.0f * std::sqrt(Clamp01(1.0f - std::pow((y - 284) / 33.0f, 2.0f)));
        StrokeLine(img, 241 - half * 0.8f, y, 241 + half * 0.8f, y, 1.2f, Hex(0xc9a868), 0.7f);
    }
    // feet with little claws
    for (float fx : {214.0f, 262.0f}) {
        FillBody(img, fx, 312, 17, 10, 0, green);
        for (int k = -1; k <= 1; k++)
            FillCircle(img, fx + 8 + k * 6.0f, 318, 2.4f, horn);
    }
    // arms held up happily
    FillBody(img, 214, 270, 8, 15, 0.6f, green);
    FillBody(img, 268, 268, 8, 15, -0.7f, green);
    FillCircle(img, 208, 259, 4.5f, green);
    FillCircle(img, 275, 257, 4.5f, green);
    // spines down the back
    for (int i = 0; i < 4; i++) {
        float y = 210 + i * 20.0f, x = 204 - i * 3.0f;
        FillPolygon(img, {{x + 4, y - 6}, {x - 9, y + 2}, {x + 4, y + 9}}, spike);
    }
    // head: big and round, with a snout to the right
    FillBody(img, 240, 206, 35, 31, 0.0f, green);
    FillBody(img, 266, 220, 24, 17, 0.1f, Mix(green, belly, 0.35f));
    // horns
    FillPolygon(img, {{216, 184}, {202, 156}, {226, 178}}, horn);
    FillPolygon(img, {{248, 178}, {254, 150}, {262, 182}}, horn);
    // ear frills
    FillPolygon(img, {{208, 200}, {186, 190}, {204, 214}}, darkGreen);
    // cheeks
    FillEllipse(img, 228, 222, 8, 5, 0, Hex(0xff8a8a), 0.45f);
    // eyes: big and shining
    for (const Pt &e : {Pt{232, 200}, Pt{258, 197}}) {
        FillEllipse(img, e.x, e.y, 9.5f, 11.5f, 0, Hex(0xfdfdf8));
        FillEllipse(img, e.x + 2, e.y + 1.5f, 6.0f, 8.0f, 0, Hex(0x1c1a2a));
        FillCircle(img, e.x + 2.5f, e.y + 2.5f, 2.5f, Hex(0x3a3a70));
        FillCircle(img, e.x - 0.5f, e.y - 3.0f, 2.6f, Hex(0xffffff));
        FillCircle(img, e.x + 4.0f, e.y + 4.0f, 1.1f, Hex(0xffffff));
    }
    // nostrils and a smile
    FillCircle(img, 278, 214, 1.8f, darkGreen * 0.6f);
    FillCircle(img, 286, 216, 1.6f, darkGreen * 0.6f);
    for (int i = 0; i < 16; i++) {
        float t0s = i / 16.0f, t1s = (i + 1) / 16.0f;
        Pt a = Bezier({250, 226}, {266, 238}, {284, 226}, t0s);
        Pt b = Bezier({250, 226}, {266, 238}, {284, 226}, t1s);
        StrokeLine(img, a.x, a.y, b.x, b.y, 2.0f, Hex(0x1c3a22));
    }
    // a puff of warm breath, and its light on the snout
    Glow(img, 304, 212, 40.0f, Hex(0x603008) * 0.7f);
    FillCircle(img, 300, 213, 4.5f, Hex(0xffc060), 0.9f);
    FillCircle(img, 309, 209, 3.5f, Hex(0xff9a40), 0.8f);
    FillCircle(img, 316, 204, 2.5f, Hex(0xff7a30), 0.7f);
    Glow(img, 302, 212, 10.0f, Hex(0xffd080) * 0.8f);
}

// A tuft of grass: blades fanning up from one root.
static void Tuft(Image &img, float x, float y, float height, int blades, Color c, uint32_t &s)
{
    for (int k = 0; k < blades; k++) {
        float lean = (k - (blades - 1) * 0.5f) / blades * 1.1f + RandomRange(s, -0.15f, 0.15f);
        float h = height * RandomRange(s, 0.6f, 1.0f);
        float tx = x + std::sin(lean) * h, ty = y - std::cos(lean) * h;
        // a blade: wide at the root, bending out toward the tip
        StrokeLine(img, x, y, (x + tx) * 0.5f + lean * 2.0f, (y + ty) * 0.5f, 1.8f, c);
        StrokeLine(img, (x + tx) * 0.5f + lean * 2.0f, (y + ty) * 0.5f, tx + lean * 3.0f, ty, 1.0f,
                   c);
    }
}

static void PaintForeground(Image &img)
{
    uint32_t s = 341;
    // tufts along the crest stand out against the hills behind
    for (int i = 0; i < 110; i++) {
        float x = RandomRange(s, -10, W + 10);
        if (x > 190 && x < 285)
            continue; // keep the dragon's feet clear
        Tuft(img, x, NearRidge(x) + RandomRange(s, 1, 5), RandomRange(s, 7, 16), RandomInt(s, 4, 8),
             Hex(0x0c0b1c), s);
    }
    // moonlit tufts and heather on the slope below
    for (int i = 0; i < 140; i++) {
        float x = RandomRange(s, -10, W + 10);
        float y = NearRidge(x) + 12 + std::pow(RandomUnit(s), 0.7f) * 120;
        float size = 8 + (y - 360) * 0.08f;
        Tuft(img, x, y, size * RandomRange(s, 0.8f, 1.3f), RandomInt(s, 4, 8),
             Mix(Hex(0x14142a), Hex(0x2a2c52), RandomUnit(s)), s);
        if (RandomUnit(s) < 0.3f)
            for (int k = 0; k < 4; k++)
                FillCircle(img, x + RandomRange(s, -4, 4), y - size * RandomRange(s, 0.6f, 1.0f),
                           1.3f, Hex(0x6a4a8a), 0.8f);
    }
    // fireflies
    for (int i = 0; i < 14; i++) {
        float x = RandomRange(s, 20, W - 20), y = RandomRange(s, 330, 470);
        Glow(img, x, y, 9.0f, Hex(0x8aa030) * 0.5f);
        FillCircle(img, x, y, 1.2f, Hex(0xf0ff90), 0.9f);
    }
}

// Draws text mask layers: a soft shadow, a dark outline and a filled face with a gradient.
static void PaintLetters(Image &img, const Mask &letters, float outline, Color outlineColor,
                         Color topColor, Color bottomColor, float top, float bottom, bool shadow)
{
    Mask edge = DilateMask(letters, outline);
    if (shadow) {
        Mask soft = BlurMask(edge, 4);
        for (int y = 0; y < img.height; y++)
            for (int x = 0; x < img.width; x++)
                BlendPixel(img, x, y, Hex(0x000000), 0.7f * soft.Get(x - 4, y - 5));
    }
    for (int y = 0; y < img.height; y++)
        for (int x = 0; x < img.width; x++) {
            BlendPixel(img, x, y, outlineColor, edge.Get(x, y));
            float t = Clamp01((y - top) / (bottom - top));
            Color face = Mix(topColor, bottomColor, t);
            // a bright bevel near the top of each stroke
            float above = letters.Get(x, y - 2);
            face = Mix(face, Hex(0xffffff), 0.25f * (1.0f - above) * letters.Get(x, y));
            BlendPixel(img, x, y, face, letters.Get(x, y));
        }
}

bool BuildTitlePicture(const std::string &dir)
{
    Image pic = NewImage(W, H, {0, 0, 0});
    PaintSky(pic);
    PaintMoon(pic, 548, 192, 56);
    FillBelow(pic, FarRidge, Hex(0x2a2654), Hex(0x1c1a40));
    PaintMist(pic, 300.0f, 40.0f, 0.35f);
    PaintCastle(pic);
    FillBelow(pic, HillRidge, Hex(0x141230), Hex(0x0e0c22));
    FillBelow(pic, NearRidge, Hex(0x0c0b1c), Hex(0x060510));
    PaintDragon(pic);
    PaintForeground(pic);
    // a soft vignette draws the eye to the middle
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            float dx = (x + 0.5f) / W - 0.5f, dy = (y + 0.5f) / H - 0.45f;
            float k = 1.0f - 0.45f * SmoothStep(0.25f, 0.75f, std::sqrt(dx * dx + dy * dy) * 1.3f);
            SetPixel(pic, x, y, GetPixel(pic, x, y) * k);
        }

    // the title and its subtitle
    const char *title = "Quillmoor";
    float size = 104.0f;
    float width = TextWidth(FONT_SERIF_BOLD, title, size);
    Mask letters = NewMask(W, H);
    float baseline = 128.0f;
    DrawText(letters, FONT_SERIF_BOLD, title, size, (W - width) * 0.5f, baseline, 1.0f);
    float ascent = TextAscent(FONT_SERIF_BOLD, size);
    PaintLetters(pic, letters, 4.5f, Hex(0x1a0c04), Hex(0xfff4c0), Hex(0xe0902a),
                 baseline - ascent * 0.75f, baseline, true);
    const char *subtitle = "a little dragon's night of candles";
    float subSize = 26.0f;
    float subWidth = TextWidth(FONT_SERIF_ITALIC, subtitle, subSize);
    Mask sub = NewMask(W, H);
    DrawText(sub, FONT_SERIF_ITALIC, subtitle, subSize, (W - subWidth) * 0.5f, 166.0f, 0.5f);
    PaintLetters(pic, sub, 2.0f, Hex(0x0a0818), Hex(0xe8e0ff), Hex(0xb8b0e0), 146.0f, 166.0f,
                 false);

    Image tex = NewImage(1024, 1024, {0, 0, 0}, 0.0f);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            SetPixel(tex, x, y, GetPixel(pic, x, y), 1.0f);
    return WritePng(dir + "title.png", tex);
}

bool BuildPushEnter(const std::string &dir)
{
    // light letters with a dark outline inside 420 x 58; the rest stays transparent
    Image tex = NewImage(512, 64, {0, 0, 0}, 0.0f);
    Mask letters = NewMask(420, 58);
    const char *text = "PUSH ENTER";
    float size = 46.0f, spacing = 4.0f;
    float width = TextWidth(FONT_SANS_BOLD, text, size) + spacing * 9;
    DrawText(letters, FONT_SANS_BOLD, text, size, (420 - width) * 0.5f, 45.0f, spacing);
    Mask edge = DilateMask(letters, 3.0f);
    for (int y = 0; y < 58; y++)
        for (int x = 0; x < 420; x++) {
            float o = edge.Get(x, y), f = letters.Get(x, y);
            Color face = Mix(Hex(0xfffbe8), Hex(0xffd88a), Clamp01((y - 12.0f) / 34.0f));
            Color c = Mix(Hex(0x20140a), face, o > 0.0f ? f / o : 0.0f);
            SetPixel(tex, x, y, c, o);
        }
    return WritePng(dir + "PUSH ENTER.png", tex);
}

bool LoadTitleFonts()
{
    return LoadFont("DejaVuSerif-Bold.ttf", FONT_SERIF_BOLD) &&
           LoadFont("DejaVuSans-Bold.ttf", FONT_SANS_BOLD) &&
           LoadFont("DejaVuSerif-Italic.ttf", FONT_SERIF_ITALIC);
}
