// particles_test.cpp -- ageing, atlas cells, placement and the random draws of the particles
#include <gtest/gtest.h>

#include "assets/texture.h"
#include "fixture.h"
#include "render/particles.h"
#include "shell/startup.h"
#include "stage/breath.h"
#include "stage/candles.h"
#include "stage/locomotion.h"

namespace {

// Checks the particle pass by filling slots of the breath and the candle flames by hand, running
// DrawParticles and reading back the quads, matrices and counters. Random numbers are part of the
// result: the tests count how many a pass takes, and one predicts them with a copy of the
// generator to rebuild the exact matrices.
const float k = kDegToRad;

class Particles : public ::testing::Test {
  protected:
    void SetUp() override
    {
        SetUpStageWorld();
        for (int i = 0; i < 16; i++) {
            fire.alive[i] = candles[0].flameAlive[i] = candles[1].flameAlive[i] = 0;
            fire.frame[i] = candles[0].flameFrame[i] = candles[1].flameFrame[i] = 0;
        }
        candles[0].lit = candles[1].lit = 0;
        // Neither angle is zero, so a world matrix that leaves out a camera turn, or applies the
        // two in the wrong order, does not match.
        camera.pitch = 30;
        camera.yaw = 20;
    }

    // One pass; returns how many random numbers it drew.
    long Pass()
    {
        long before = RandPosition();
        testDevice->BeginScene();
        DrawParticles();
        // RandPosition draws three numbers itself and counts them, so the second call's three are
        // taken off. If the first call returns 3 and the pass draws 4, the second returns 10, and
        // 10 - 3 - 3 is 4.
        return RandPosition() - before - 3;
    }
};

// The generator's next numbers, from a known state.
struct Rand {
    unsigned s;
    int Next()
    {
        s = s * 214013u + 2531011u;
        return (int)((s >> 16) & 0x7FFF);
    }
};

void ExpectCell(const DrawRecord &d, int f)
{
    // The atlas has four cells a row, each a quarter wide and high. Frame 6 lies in column 2 of
    // row 1, so u starts at 0.5 and v at 0.25.
    float c = (f % 4) * 0.25f, r = (f / 4) * 0.25f;
    EXPECT_EQ(d.quad[0].u, c);
    EXPECT_EQ(d.quad[0].v, r);
    EXPECT_EQ(d.quad[1].u, c + 0.25f);
    EXPECT_EQ(d.quad[1].v, r);
    EXPECT_EQ(d.quad[2].u, c + 0.25f);
    EXPECT_EQ(d.quad[2].v, r + 0.25f);
    EXPECT_EQ(d.quad[3].u, c);
    EXPECT_EQ(d.quad[3].v, r + 0.25f);
}

void ExpectCorners(const DrawRecord &d, const float xy[4][2])
{
    for (int v = 0; v < 4; v++) {
        EXPECT_EQ(d.quad[v].x, xy[v][0]);
        EXPECT_EQ(d.quad[v].y, xy[v][1]);
        EXPECT_EQ(d.quad[v].z, 0.0f);
        EXPECT_EQ(d.quad[v].color, 0xFFFFFFFFu);
    }
}

void ExpectMat(const Mat4 &got, const Mat4 &want)
{
    for (int i = 0; i < 16; i++)
        EXPECT_EQ((&got._11)[i], (&want._11)[i]) << "element " << i;
}

// Paired with the texture corners of ExpectCell, u runs down the breath quad, while on the flame
// quad it runs from right to left.
const float kBreathCorners[4][2] = {{-2, 2}, {-2, -2}, {2, -2}, {2, 2}};
const float kCandleCorners[4][2] = {{1.5f, 1.5f}, {-1.5f, 1.5f}, {-1.5f, -1.5f}, {1.5f, -1.5f}};

} // namespace

TEST_F(Particles, NothingAliveDrawsNothingAndDrawsNoRandomNumbers)
{
    for (int i = 0; i < 16; i++) {
        fire.frame[i] = 5;            // a dead slot's counter is cleared
        candles[0].flameAlive[i] = 1; // an unlit candle's flames wait as they are
        candles[0].flameFrame[i] = 6;
    }
    // Dead slots and unlit candles take no random numbers, so they can't disturb the sequence for
    // the live ones.
    EXPECT_EQ(Pass(), 0);
    EXPECT_TRUE(testDevice->draws.empty());
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(fire.frame[i], 0);
        EXPECT_EQ(candles[0].flameAlive[i], 1);
        EXPECT_EQ(candles[0].flameFrame[i], 6);
    }
}

TEST_F(Particles, BreathPuffWalksTheAtlasFliesAndDiesAfterSixteenDraws)
{
    const Vec3 d = {0.6f, 0, 0.8f};
    fire.alive[5] = 1;
    fire.dir[5] = d;
    fire.base[5] = MatrixTranslation(10, 0, 20);
    for (int n = 0; n < 16; n++) {
        SCOPED_TRACE(n);
        int g = (n + 1) % 16; // the advanced counter places it
        // One number is for the spin and three more are for the shake, which starts at counter 4.
        // On the sixteenth draw the counter has wrapped to 0, so only the spin is left.
        EXPECT_EQ(Pass(), g <= 3 ? 1 : 4);
        ASSERT_EQ(testDevice->draws.size(), 1u);
        const DrawRecord &draw = testDevice->draws[0];
        EXPECT_EQ(draw.texture, texFire);
        ExpectCell(draw, n);
        ExpectCorners(draw, kBreathCorners);
        EXPECT_EQ(fire.frame[5], g);
        EXPECT_EQ(fire.alive[5], n < 15 ? 1 : 0);
        if (g <= 3) { // no shake yet: the spin leaves the centre where it is
            // At counter 1 the puff is 3.0 ahead of its base, which puts it at x 11.8 and z 22.4.
            // Its height stays at 2.1.
            float ahead = 2.6f + 0.4f * g;
            EXPECT_NEAR(draw.world._41, 10 + ahead * d.x, 1e-5);
            EXPECT_NEAR(draw.world._42, 2.1f, 1e-6);
            EXPECT_NEAR(draw.world._43, 20 + ahead * d.z, 1e-5);
        }
    }
    EXPECT_EQ(Pass(), 0); // free again
}

TEST_F(Particles, ShakeAndSpinTakeTheRandomNumbersInTheirOrder)
{
    fire.alive[0] = fire.alive[1] = 1;
    fire.frame[0] = 4; // drawn at 5: the small shake
    fire.frame[1] = 8; // drawn at 9: the large shake
    fire.dir[0] = fire.dir[1] = {0, 0, 1};
    fire.base[0] = fire.base[1] = MatrixTranslation(1, 2, 3);
    candles[1].lit = 1;
    candles[1].flameAlive[7] = 1;
    candles[1].flameFrame[7] = 2;
    candles[1].flameRise[7] = {0, 1, 0};
    candles[1].flameBase[7] = MatrixTranslation(4, 17, 18);

    // RandPosition leaves the game's generator exactly at the position it returns, so this copy
    // goes on to give the same numbers as the pass.
    Rand rand = {RandStateAt(RandPosition())};
    testDevice->BeginScene();
    DrawParticles();
    ASSERT_EQ(testDevice->draws.size(), 3u);

    Mat4 view = MatrixRotationX(camera.pitch * k) * MatrixRotationY(camera.yaw * k);
    const struct {
        int g;
        double xz, y;
    } breath[] = {{5, 20.5, 30.5}, {9, 10.5, 20.5}};
    for (int i = 0; i < 2; i++) {
        // Drawn in separate declarations to fix their order. The first goes to z, the second to y
        // and the third to x, and the fourth is the spin.
        int r1 = rand.Next(), r2 = rand.Next(), r3 = rand.Next(), r4 = rand.Next();
        Vec3 j = {(float)((r3 % 20 - 10) / breath[i].xz), (float)((r2 % 20 - 10) / breath[i].y),
                  (float)((r1 % 20 - 10) / breath[i].xz)};
        int g = breath[i].g;
        // Computed in double and narrowed once to match exactly. Counter 5 gives 2 + 2.6 = 4.6 and
        // counter 9 gives 3.6 + 2.6 = 6.2.
        Vec3 o = {0, 2.1f, (float)(1 * (g / 2.5) + 1 * 2.6f)};
        // The shake comes before the spin and the camera turn, so both act on the shaken offset,
        // and only then is the puff moved along its path and out from its base.
        Mat4 want = MatrixTranslation(j) * MatrixRotationZ((float)(r4 % 100 - 50) * k) * view *
                    MatrixTranslation(o) * fire.base[i];
        SCOPED_TRACE(g);
        ExpectMat(testDevice->draws[i].world, want);
    }

    int r1 = rand.Next(), r2 = rand.Next(), r3 = rand.Next(), r4 = rand.Next();
    Vec3 j = {(float)((r3 % 20 - 10) / 50.5), (float)((r2 % 40 - 20) / 30.5),
              (float)((r1 % 20 - 10) / 50.5)};
    // Flames follow the camera's yaw but not its pitch, so they stay upright. The counter has
    // advanced from 2 to 3, which lifts the flame by 3/11.5, about 0.26.
    Mat4 want = MatrixRotationY(camera.yaw * k) * MatrixTranslation(j) *
                MatrixRotationY((float)(r4 % 100 - 50) * k) *
                MatrixTranslation(0, (float)(3 / 11.5), 0) * candles[1].flameBase[7];
    ExpectMat(testDevice->draws[2].world, want);
    // Taking off RandPosition's own three draws gives the place where the pass stopped. It must be
    // twelve numbers on, four for each of the three particles.
    EXPECT_EQ(RandStateAt(RandPosition() - 3), rand.s); // nothing else was drawn
}

TEST_F(Particles, CandleFlamesAgeOnlyWhileTheirCandleBurns)
{
    candles[0].lit = 1;
    candles[1].lit = 0;
    for (int i = 0; i < 16; i++) {
        candles[0].flameAlive[i] = 1; // filled while the candle was out
        candles[0].flameRise[i] = {0, 1, 0};
        candles[0].flameBase[i] = MatrixTranslation(12, 5, 35);
        candles[1].flameAlive[i] = 1;
        candles[1].flameFrame[i] = 4;
    }
    for (int n = 0; n < 16; n++) {
        SCOPED_TRACE(n);
        // Flames shake from the start, so each takes four numbers at every age, the last one
        // included.
        EXPECT_EQ(Pass(), 16 * 4);
        ASSERT_EQ(testDevice->draws.size(), 16u);
        for (const DrawRecord &d : testDevice->draws) {
            EXPECT_EQ(d.texture, texFire2);
            ExpectCell(d, n);
            ExpectCorners(d, kCandleCorners);
        }
        for (int i = 0; i < 16; i++) {
            EXPECT_EQ(candles[0].flameFrame[i], (n + 1) % 16);
            EXPECT_EQ(candles[0].flameAlive[i], n < 15 ? 1 : 0);
            // The other candle is out, so its flames neither age nor die, however many passes run.
            EXPECT_EQ(candles[1].flameFrame[i], 4);
            EXPECT_EQ(candles[1].flameAlive[i], 1);
        }
    }

    // The breath after a candle pass gets its own quad back.
    fire.alive[0] = 1;
    // The first candle still burns but its flames have all died, so the puff is the only draw.
    Pass();
    ASSERT_EQ(testDevice->draws.size(), 1u);
    ExpectCorners(testDevice->draws[0], kBreathCorners);
}
