// fire_atlas.cpp -- the flame animations (4 x 4 cells of 64 x 64), the fade and the shadow disc
//
// The flames are drawn additively, so black is nothing and brightness is the whole colour;
// every cell ends in black well inside its border, so filtering never bleeds between cells.
#include <cmath>

#include "builder/media.h"
#include "builder/paint.h"

static const int CELL = 64;

// Heat 0..1 to the colour of fire: dark red, orange, yellow, near white.
static Color FireColor(float heat)
{
    heat = Clamp01(heat);
    static const Color stops[] = {{0.0f, 0.0f, 0.0f},
                                  {0.45f, 0.04f, 0.0f},
                                  {0.95f, 0.32f, 0.03f},
                                  {1.0f, 0.72f, 0.22f},
                                  {1.0f, 0.95f, 0.78f}};
    float p = heat * 4.0f;
    int i = (int)p;
    if (i >= 4)
        return stops[4];
    return Mix(stops[i], stops[i + 1], p - i);
}

// Fills cell k of the atlas with value(x, y, t) for cell-local pixel centres, t = k / 15.
template <typename F> static void PaintCells(Image &img, F value)
{
    for (int k = 0; k < 16; k++) {
        int ox = (k % 4) * CELL, oy = (k / 4) * CELL;
        float t = k / 15.0f;
        for (int y = 0; y < CELL; y++)
            for (int x = 0; x < CELL; x++) {
                Color c = value(x + 0.5f, y + 0.5f, t, k);
                SetPixel(img, ox + x, oy + y, {Clamp01(c.r), Clamp01(c.g), Clamp01(c.b)});
            }
    }
}

// The breath: a round puff that swells, cools and breaks into wisps.
static Color BreathPuff(float x, float y, float t, int k)
{
    float dx = x - 32.0f, dy = y - 32.0f;
    float r = std::sqrt(dx * dx + dy * dy);
    float radius = 16.0f + 10.0f * std::sqrt(t);
    // turbulence, drifting as the puff ages
    float nu = x / 64.0f * 0.75f, nv = y / 64.0f * 0.75f;
    float turb = TileFbm(nu + 0.11f * k, nv + 0.07f * k, 4, 4, 201) - 0.5f;
    float turb2 = TileFbm(nu * 1.7f - 0.05f * k, nv * 1.7f + 0.09f * k, 4, 3, 202) - 0.5f;
    float edge = radius * (1.0f + 0.55f * turb * (0.4f + t));
    float body = 1.0f - SmoothStep(edge * 0.35f, edge, r);
    // older puffs open up into ragged tongues
    float breakup = SmoothStep(0.2f, 1.0f, t) * 0.7f;
    float density = Clamp01(body * (1.0f + 1.2f * turb2) - breakup * (0.5f - turb2));
    float heat = density * (1.05f - 0.8f * t) +
                 0.25f * (1.0f - t) * (1.0f - SmoothStep(0.0f, radius * 0.5f, r));
    float glow = (1.0f - 0.85f * std::pow(t, 0.8f));
    // never reach the cell border
    float window = 1.0f - SmoothStep(24.0f, 29.0f, r);
    // sixteen puffs overlap in the stream, so each is kept below full strength
    return FireColor(heat) * (0.8f * glow * window * std::sqrt(density));
}

// The candle: a slim tongue, tip up, that shrinks and thins into a wisp.
static Color CandleFlame(float x, float y, float t, int k)
{
    float len = 46.0f * (1.0f - 0.5f * t);
    float width = 10.0f * (1.0f - 0.55f * t);
    float base = 54.0f - 6.0f * t;
    float a = (base - y) / len; // 0 at the base, 1 at the tip
    if (a <= 0.0f || a >= 1.0f) {
        // a soft round bottom below the base
        if (a > -0.12f && a <= 0.0f) {
            float d = std::sqrt((x - 32.0f) * (x - 32.0f) + (y - base) * (y - base));
            float v = (1.0f - SmoothStep(0.0f, width * 0.6f, d)) * (1.0f - t) * 0.35f;
            return Color{0.35f, 0.25f, 0.6f} * v;
        }
        return {0, 0, 0};
    }
    // sway that grows toward the tip
    float sway = (TileNoise(0.3f * k / 16.0f + a * 0.5f, 0.37f, 8, 211) - 0.5f) * 10.0f * a * a;
    float profile = std::sqrt(a) * std::pow(1.0f - a, 0.9f) / 0.40f;
    float hw = width * profile + 0.5f;
    float dx = std::fabs(x - 32.0f - sway) / hw;
    float flicker = 0.85f + 0.3f * TileNoise(x / 64.0f, y / 64.0f + 0.13f * k, 8, 212);
    float density = (1.0f - SmoothStep(0.55f, 1.05f, dx * flicker));
    // the core: hot and white low in the flame, cooler at the sides and the tip
    float core = (1.0f - SmoothStep(0.0f, 0.7f, dx)) * (1.0f - SmoothStep(0.15f, 0.75f, a));
    float heat = density * (0.55f + 0.45f * core - 0.25f * a) * (1.0f - 0.55f * t) + 0.1f * core;
    Color c = FireColor(heat + 0.15f * (1.0f - t));
    // a little blue at the foot
    c = c +
        Color{0.05f, 0.08f, 0.3f} * (density * (1.0f - SmoothStep(0.0f, 0.15f, a)) * (1.0f - t));
    float glow = 1.0f - 0.85f * std::pow(t, 0.9f);
    float window = (1.0f - SmoothStep(26.0f, 30.0f, std::fabs(x - 32.0f))) *
                   (1.0f - SmoothStep(58.0f, 62.0f, y)) * SmoothStep(2.0f, 6.0f, y);
    // the sixteen flames of a candle stack up additively; each gives a part of the light
    return c * (0.38f * density * glow * window);
}

bool BuildFireTextures(const std::string &dir)
{
    Image fire = NewImage(256, 256, {0, 0, 0});
    PaintCells(fire, BreathPuff);
    Image fire2 = NewImage(256, 256, {0, 0, 0});
    PaintCells(fire2, CandleFlame);
    Image fade = NewImage(256, 256, {0, 0, 0});

    // The shadow: a dark disc on the key grey 0x1E1E1E, which the loader makes transparent.
    // The disc lightens toward its rim but never reaches the key itself.
    const Color key = Hex(0x1E1E1E);
    Image shade = NewImage(32, 32, key);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            float d = std::sqrt((x + 0.5f - 16.0f) * (x + 0.5f - 16.0f) +
                                (y + 0.5f - 16.0f) * (y + 0.5f - 16.0f));
            if (d > 15.0f)
                continue;
            float level = std::floor(2.0f + 25.0f * std::pow(d / 15.0f, 2.0f)); // 2..27 of 255
            SetPixel(shade, x, y, Color{level, level, level} * (1.0f / 255.0f));
        }
    return WriteBmp(dir + "fire.bmp", fire) && WriteBmp(dir + "fire2.bmp", fire2) &&
           WriteBmp(dir + "fade.bmp", fade) && WriteBmp(dir + "shade.bmp", shade);
}
