// The portable sin, cos, tan and acos against MPFR, which rounds correctly at any
// precision, over many arguments of every range.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <mpfr.h>

#include "core/fmath.h"

namespace {

uint32_t Bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

float FromBits(uint32_t b)
{
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

// A fixed stream of arguments: half of them any finite float, half spread over the
// angles a game uses.
struct Args {
    uint64_t s = 0x9E3779B97F4A7C15ull;
    uint64_t Next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    float Float(int i)
    {
        if (i % 2) {
            float f;
            do
                f = FromBits((uint32_t)Next());
            while (!std::isfinite(f));
            return f;
        }
        return (float)((double)(Next() >> 11) * 0x1p-53 * 400.0 - 200.0);
    }
};

using MpfrFunc = int (*)(mpfr_t, const mpfr_t, mpfr_rnd_t);

// The exact value of func(x), to 200 bits.
void Exact(mpfr_t out, MpfrFunc func, double x)
{
    mpfr_t a;
    mpfr_init2(a, 53);
    mpfr_set_d(a, x, MPFR_RNDN);
    func(out, a, MPFR_RNDN);
    mpfr_clear(a);
}

// The distance of got from the exact value, in units of the last place of a float.
double UlpsOff(float got, const mpfr_t exact)
{
    if (mpfr_zero_p(exact))
        return got == 0 ? 0 : 1e9;
    long e = mpfr_get_exp(exact) - 24; // the exact value is m * 2^exp with 1/2 <= m < 1
    if (e < -149)
        e = -149;
    mpfr_t d;
    mpfr_init2(d, 200);
    mpfr_sub_d(d, exact, got, MPFR_RNDN);
    mpfr_mul_2si(d, d, -e, MPFR_RNDN);
    double u = std::fabs(mpfr_get_d(d, MPFR_RNDN));
    mpfr_clear(d);
    return u;
}

} // namespace

TEST(PortableMath, SinAndCosHaveTheDemosBits)
{
    // The results the demos were recorded with, among them arguments whose result is
    // not the nearest float: a correctly rounded sine would play them differently.
    struct Case {
        float x;
        uint32_t sin, cos;
    } cases[] = {
        {0x1.250c02p-11f, 0x3A128601u, 0x3F7FFFFDu}, // sine not the nearest
        {0x1.0a4032p-10f, 0x3A852018u, 0x3F7FFFF7u}, // sine not the nearest
        {0x1.0da308p-9f, 0x3B06D17Eu, 0x3F7FFFDDu},  // cosine not the nearest
        {0x1.8aeacap-6f, 0x3CC57080u, 0x3F7FECF7u},  // cosine not the nearest
        {0x1p-1f, 0x3EF57744u, 0x3F60A940u},
        {-0x1.666666p-1f, 0xBF24EB73u, 0x3F43CCB3u},
        {0x1p+0f, 0x3F576AA4u, 0x3F0A5140u},
        {0x1p+1f, 0x3F68C7B7u, 0xBED51133u},
        {-0x1.921fb6p+1f, 0x33BBBD2Eu, 0xBF800000u}, // -pi
        {0x1.9p+6f, 0xBF01A12Eu, 0x3F5CC0EEu},
        {0x1.df999ap+6f, 0x3EFE2BFFu, 0x3F5E3A4Du}, // just below 120
        {0x1.e4p+6f, 0x3F7FB25Bu, 0xBD47537Eu},     // just above: the exact reduction
        {-0x1.f44p+9f, 0xBF7ECA46u, 0x3DC6DFFCu},
        {0x1.2a05f2p+33f, 0xBEF99A64u, 0x3F5F84C5u},
        {-0x1.fffffep+127f, 0x3F0599B3u, 0x3F5A5F96u}, // the largest float
        {0x1p-140f, 0x00000200u, 0x3F800000u},         // subnormal
        {0x1.f7ff04p-3f, 0x3E797654u, 0x3F784986u},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Bits(SinF(c.x)), c.sin) << "sin " << c.x;
        EXPECT_EQ(Bits(CosF(c.x)), c.cos) << "cos " << c.x;
    }
}

TEST(PortableMath, SinAndCosAreWithinAbout0_56Ulp)
{
    mpfr_t e;
    mpfr_init2(e, 200);
    Args args;
    double worst = 0;
    for (int i = 0; i < 100000; i++) {
        float x = args.Float(i);
        Exact(e, mpfr_sin, x);
        worst = std::fmax(worst, UlpsOff(SinF(x), e));
        Exact(e, mpfr_cos, x);
        worst = std::fmax(worst, UlpsOff(CosF(x), e));
    }
    mpfr_clear(e);
    EXPECT_LT(worst, 0.57);
}

TEST(PortableMath, TanIsCorrectlyRounded)
{
    mpfr_t e;
    mpfr_init2(e, 200);
    Args args;
    // Beside the stream: multiples of pi/2 and pi/4 as floats, where the reduction must
    // keep every bit, and near-halfway results that need the second evaluation.
    std::vector<float> xs = {0x1.921fb6p+0f,  0x1.921fb6p+1f,  0x1.2d97c8p+2f,
                             0x1.921fb6p-1f,  -0x1.921fb4p+0f, 0x1.5fdbbep+22f,
                             0x1.47d5e4p+73f, 1e-30f,          -0x1p-149f};
    for (int i = 0; i < 300000; i++)
        xs.push_back(args.Float(i));
    int wrong = 0;
    for (float x : xs) {
        Exact(e, mpfr_tan, x);
        float want = mpfr_get_flt(e, MPFR_RNDN);
        if (Bits(TanF(x)) != Bits(want) && wrong++ < 5)
            ADD_FAILURE() << "tan " << std::hexfloat << x << ": " << TanF(x) << ", want " << want;
    }
    mpfr_clear(e);
    EXPECT_EQ(wrong, 0);
}

TEST(PortableMath, AcosIsCorrectlyRounded)
{
    mpfr_t a, e;
    mpfr_init2(a, 53);
    mpfr_init2(e, 200);
    Args args;
    std::vector<double> xs = {0.0,
                              -0.0,
                              0.5,
                              -0.5,
                              0x1.0000000000001p-1,
                              0x1.fffffffffffffp-2,
                              1.0,
                              -1.0,
                              0x1.fffffffffffffp-1,
                              -0x1.fffffffffffffp-1,
                              1e-300};
    for (int i = 0; i < 50000; i++) {
        double u = (double)(args.Next() >> 11) * 0x1p-53;
        xs.push_back(2 * u - 1);                                 // the whole range
        xs.push_back((i % 2 ? -1 : 1) * (1 - u * u * u * 1e-6)); // crowded near +-1
    }
    int wrong = 0;
    for (double x : xs) {
        mpfr_set_d(a, x, MPFR_RNDN);
        mpfr_acos(e, a, MPFR_RNDN);
        double want = mpfr_get_d(e, MPFR_RNDN);
        if (AcosD(x) != want && wrong++ < 5)
            ADD_FAILURE() << "acos " << std::hexfloat << x << ": " << AcosD(x) << ", want " << want;
    }
    mpfr_clear(a);
    mpfr_clear(e);
    EXPECT_EQ(wrong, 0);
}

TEST(PortableMath, SpecialArguments)
{
    const float inf = INFINITY;
    EXPECT_EQ(Bits(SinF(-0.0f)), Bits(-0.0f));
    EXPECT_EQ(Bits(TanF(-0.0f)), Bits(-0.0f));
    EXPECT_EQ(CosF(-0.0f), 1.0f);
    for (float x : {inf, -inf, NAN}) {
        EXPECT_TRUE(std::isnan(SinF(x))) << x;
        EXPECT_TRUE(std::isnan(CosF(x))) << x;
        EXPECT_TRUE(std::isnan(TanF(x))) << x;
    }
    for (double x : {1.0000000000000002, -1.5, (double)NAN, (double)INFINITY})
        EXPECT_TRUE(std::isnan(AcosD(x))) << x;
}
