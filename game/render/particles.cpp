// particles.cpp -- drawing the fire breath and candle flame particles
#include "render/particles.h"

#include "assets/texture.h"
#include "platform/gfx.h"
#include "stage/breath.h"
#include "stage/candles.h"
#include "stage/locomotion.h"

// Draws the breath's and the candles' particles as textured quads and ages them in the same pass,
// so one call to DrawParticles is one step of their lives. For each slot, Age picks the atlas cell
// and moves the counter on, then the caller builds a world matrix from that counter and some
// random shake. The quad and the random state are shared by both kinds of particle, so the quad's
// size is set before each group, and the order of draws decides which random numbers each particle
// gets.
static unsigned int randState = 1;

int GameRand()
{
    // Unsigned arithmetic wraps at 32 bits, which the sequence relies on. From seed 1 the state
    // becomes 2745024, and its upper half gives 41; results run from 0 to 32767.
    randState = randState * 214013u + 2531011u;
    return (int)((randState >> 16) & 0x7FFF);
}

// One quad for every particle, rewritten in place between draws.
static QuadVertex flameQuad[4];

static void SetQuadSize(float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                        float y3)
{
    const float xs[4] = {x0, x1, x2, x3}, ys[4] = {y0, y1, y2, y3};
    for (int i = 0; i < 4; i++) {
        flameQuad[i].x = xs[i];
        flameQuad[i].y = ys[i];
        flameQuad[i].z = 0;
        flameQuad[i].color = 0xFFFFFFFF;
    }
}

// The textures are 4 x 4 atlases of 64-texel cells, read row by row.
static void SetAtlasCell(int f)
{
    // Integer division gives the row: cell 6 is column 2, row 1, so u starts at 0.5 and v at 0.25.
    float c = (f % 4) * 64 / 256.0f;
    float r = (f / 4) * 64 / 256.0f;
    flameQuad[0].u = c;
    flameQuad[0].v = r;
    flameQuad[1].u = c + 0.25f;
    flameQuad[1].v = r;
    flameQuad[2].u = c + 0.25f;
    flameQuad[2].v = r + 0.25f;
    flameQuad[3].u = c;
    flameQuad[3].v = r + 0.25f;
}

// Advances a living particle; false for a free slot, whose counter is cleared.
static bool Age(int &alive, int &frame)
{
    if (alive != 1) {
        frame = 0;
        return false;
    }
    // The cell is taken before the counter moves, so callers see a counter one ahead of the
    // picture: cell 0 goes with 1, and cell 15 with 0.
    SetAtlasCell(frame);
    frame++;
    if (frame >= 16) { // drawn once more at its start, then free
        frame = 0;
        alive = 0;
    }
    return true;
}

static void DrawBreath()
{
    Mat4 view = MatrixRotationX(camera.pitch * kDegToRad) * MatrixRotationY(camera.yaw * kDegToRad);
    for (int i = 0; i < 16; i++) {
        if (!Age(fire.alive[i], fire.frame[i]))
            continue;
        device->SetTexture(texFire);

        int g = fire.frame[i];
        Vec3 d = fire.dir[i];
        // The distance along dir is g / 2.5 + 2.6 times its length: 4.6 at g = 5, and 2.6 again on
        // the last draw. The height stays 2.1, and dir's y is not used.
        Vec3 o = {(float)(d.x * (g / 2.5) + d.x * 2.6f), 2.1f,
                  (float)(d.z * (g / 2.5) + d.z * 2.6f)};

        // Older puffs shake more; the youngest stay put.
        Vec3 j = {0, 0, 0};
        if (g >= 4) {
            int r1 = GameRand(), r2 = GameRand(), r3 = GameRand();
            if (g <= 7)
                j = {(float)((r3 % 20 - 10) / 20.5), (float)((r2 % 20 - 10) / 30.5),
                     (float)((r1 % 20 - 10) / 20.5)};
            else
                j = {(float)((r3 % 20 - 10) / 10.5), (float)((r2 % 20 - 10) / 20.5),
                     (float)((r1 % 20 - 10) / 10.5)};
        }
        int r4 = GameRand();
        Mat4 spin = MatrixRotationZ((float)(r4 % 100 - 50) * kDegToRad);

        // Applied left to right: shake and spin act in the quad's own space, view turns it with
        // the camera, and only then is it moved out, so the camera's turn does not bend the puff's
        // path.
        Mat4 world = MatrixTranslation(j) * spin * view * MatrixTranslation(o) * fire.base[i];
        device->SetTransform(TS_WORLD, world);
        device->DrawQuadFan(flameQuad);
    }
}

static void DrawCandleFlames(int alive[16], int frame[16], const Vec3 rise[16], const Mat4 base[16])
{
    SetQuadSize(1.5f, 1.5f, -1.5f, 1.5f, -1.5f, -1.5f, 1.5f, -1.5f);
    // Candle flames stay upright and follow only the camera's turn.
    Mat4 yaw = MatrixRotationY(camera.yaw * kDegToRad);
    for (int i = 0; i < 16; i++) {
        if (!Age(alive[i], frame[i]))
            continue;
        device->SetTexture(texFire2);

        int g = frame[i];
        // Only rise's y counts: at g = 15 the flame stands about 1.3 times it above the base, and
        // on the last draw it is back at the base.
        Mat4 up = MatrixTranslation(0, (float)((g / 11.5) * rise[i].y), 0);
        int r1 = GameRand(), r2 = GameRand(), r3 = GameRand();
        Vec3 j = {(float)((r3 % 20 - 10) / 50.5), (float)((r2 % 40 - 20) / 30.5),
                  (float)((r1 % 20 - 10) / 50.5)};
        int r4 = GameRand();
        Mat4 spin = MatrixRotationY((float)(r4 % 100 - 50) * kDegToRad);

        Mat4 world = yaw * MatrixTranslation(j) * spin * up * base[i];
        device->SetTransform(TS_WORLD, world);
        device->DrawQuadFan(flameQuad);
    }
}

void DrawParticles()
{
    SetQuadSize(-2, 2, -2, -2, 2, -2, 2, 2);
    DrawBreath();
    // An unlit candle's flames are not aged either; their counters stay where they were.
    if (candles[0].lit == 1)
        DrawCandleFlames(candles[0].flameAlive, candles[0].flameFrame, candles[0].flameRise,
                         candles[0].flameBase);
    if (candles[1].lit == 1)
        DrawCandleFlames(candles[1].flameAlive, candles[1].flameFrame, candles[1].flameRise,
                         candles[1].flameBase);
}
