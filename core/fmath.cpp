// fmath.cpp -- sin, cos and tan of floats and acos of doubles, the same bits everywhere
//
// tan reduces the argument exactly against the bits of 2/pi, evaluates in double and
// keeps that result when it cannot round any other way; the rare argument whose result
// lies too near a rounding boundary is evaluated again in double-double (about 106
// bits), which settles every float. acos is evaluated in double-double throughout.
// sin and cos follow the Linux C runtime's own steps instead (see SinCos). Only IEEE
// operations are used (the build forbids contracting them into fused multiply-adds),
// so the results are the same bits on every compiler and C runtime.
#include "core/fmath.h"

#include <cstdint>
#include <cstring>

namespace {

// A double-double: the unevaluated sum hi + lo with |lo| <= half an ulp of hi.
struct DD {
    double hi, lo;
};

DD TwoSum(double a, double b)
{
    double s = a + b;
    double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

DD FastTwoSum(double a, double b) // |a| >= |b|
{
    double s = a + b;
    return {s, b - (s - a)};
}

void Split(double a, double *h, double *l)
{
    double t = 134217729.0 * a; // 2^27 + 1
    *h = t - (t - a);
    *l = a - *h;
}

DD TwoProd(double a, double b)
{
    double p = a * b, ah, al, bh, bl;
    Split(a, &ah, &al);
    Split(b, &bh, &bl);
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

DD Add(DD a, DD b)
{
    DD s = TwoSum(a.hi, b.hi);
    DD t = TwoSum(a.lo, b.lo);
    s = FastTwoSum(s.hi, s.lo + t.hi);
    return FastTwoSum(s.hi, s.lo + t.lo);
}

DD Neg(DD a)
{
    return {-a.hi, -a.lo};
}

DD Mul(DD a, DD b)
{
    DD p = TwoProd(a.hi, b.hi);
    return FastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

DD MulD(DD a, double b)
{
    DD p = TwoProd(a.hi, b);
    return FastTwoSum(p.hi, p.lo + a.lo * b);
}

DD DivD(DD a, double b)
{
    double q1 = a.hi / b;
    DD p = TwoProd(q1, b);
    DD r = TwoSum(a.hi, -p.hi);
    double q2 = (r.hi + (r.lo - p.lo + a.lo)) / b;
    return FastTwoSum(q1, q2);
}

DD Div(DD a, DD b)
{
    double q1 = a.hi / b.hi;
    DD r = Add(a, Neg(MulD(b, q1)));
    double q2 = r.hi / b.hi;
    r = Add(r, Neg(MulD(b, q2)));
    double q3 = r.hi / b.hi;
    DD q = FastTwoSum(q1, q2);
    return Add(q, {q3, 0.0});
}

DD SqrtD(double a) // a > 0
{
    double s = __builtin_sqrt(a);
    DD p = TwoProd(s, s);
    return FastTwoSum(s, ((a - p.hi) - p.lo) / (2.0 * s));
}

const DD kPiOver2 = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
const DD kPi = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};

// The first 320 bits of 2/pi after the binary point.
const uint32_t kTwoOverPi[10] = {0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599,
                                 0x3C439041, 0xFE5163AB, 0xDEBBC561, 0xB7246E3A, 0x424DD2E0};

uint32_t Word(const uint32_t q[5], int j) // word j of a 160-bit number, 0 the lowest
{
    return j >= 0 && j < 5 ? q[4 - j] : 0;
}

uint64_t Bits64(const uint32_t q[5], int lsb) // bits lsb .. lsb + 63 (lsb >= 0)
{
    int j = lsb / 32, o = lsb % 32;
    uint64_t lo = Word(q, j) | (uint64_t)Word(q, j + 1) << 32;
    uint64_t hi = Word(q, j + 2);
    return o ? (lo >> o) | (hi << (64 - o)) : lo;
}

// ax = q * pi/2 + r with |r| <= pi/4 (and a hair), for a finite ax >= pi/4. The
// product with 2/pi keeps 126 bits below the point, enough that no float near a
// multiple of pi/2 loses the precision its result needs.
DD Reduce(float ax, int *quadrant)
{
    uint32_t bits;
    std::memcpy(&bits, &ax, sizeof bits);
    uint32_t m = (bits & 0x7FFFFF) | 0x800000; // ax = m * 2^e
    int e = (int)(bits >> 23) - 150;
    // Bits of 2/pi worth 4 or more times m drop out: only the quadrant is wanted.
    int first = e - 1 > 1 ? e - 1 : 1; // the first bit of 2/pi that counts
    int point = first + 127 - e;       // where the binary point falls in m * window
    int w = (first - 1) / 32, sh = (first - 1) % 32;
    uint32_t win[4];
    for (int k = 0; k < 4; k++)
        win[k] = sh ? (kTwoOverPi[w + k] << sh) | (kTwoOverPi[w + k + 1] >> (32 - sh))
                    : kTwoOverPi[w + k];
    uint32_t q[5];
    uint64_t carry = 0;
    for (int k = 3; k >= 0; k--) {
        uint64_t p = (uint64_t)m * win[k] + carry;
        q[k + 1] = (uint32_t)p;
        carry = p >> 32;
    }
    q[0] = (uint32_t)carry;

    uint64_t top = Bits64(q, point - 62); // two bits of the integer part, 62 of the fraction
    uint64_t fl = Bits64(q, point - 126); // the next 64 bits of the fraction
    int quad = (int)(top >> 62);
    uint64_t fh = top & ((1ull << 62) - 1);
    bool negative = fh >> 61; // fraction >= 1/2: take the next quadrant and go back from it
    if (negative) {
        quad = (quad + 1) & 3;
        fh = (1ull << 62) - fh - (fl != 0);
        fl = -fl;
    }
    *quadrant = quad;
    // The fraction fh * 2^-62 + fl * 2^-126, in three pieces that doubles hold exactly.
    double p1 = (double)(fh >> 8) * 0x1p-54;
    double p2 = (double)(((fh & 0xFF) << 45) | (fl >> 19)) * 0x1p-107;
    double p3 = (double)(fl & ((1u << 19) - 1)) * 0x1p-126;
    DD f = TwoSum(p1, p2);
    f = FastTwoSum(f.hi, f.lo + p3);
    DD r = Mul(f, kPiOver2);
    return negative ? Neg(r) : r;
}

DD ReduceAny(float ax, int *quadrant)
{
    if (ax <= 0.785398163f) { // below pi/4: nothing to take away
        *quadrant = 0;
        return {ax, 0.0};
    }
    return Reduce(ax, quadrant);
}

// sin and cos of |r| <= pi/4 in double; relative error far below 2^-47.
double SinFast(DD r)
{
    double x = r.hi, z = x * x;
    double s =
        z * (-1.0 / 6 +
             z * (1.0 / 120 +
                  z * (-1.0 / 5040 +
                       z * (1.0 / 362880 +
                            z * (-1.0 / 39916800 +
                                 z * (1.0 / 6227020800 + z * (-1.0 / 1307674368000 +
                                                              z * (1.0 / 355687428096000))))))));
    return x + (x * s + r.lo);
}

double CosFast(DD r)
{
    double x = r.hi, z = x * x;
    double c =
        z * (1.0 / 24 +
             z * (-1.0 / 720 +
                  z * (1.0 / 40320 +
                       z * (-1.0 / 3628800 +
                            z * (1.0 / 479001600 + z * (-1.0 / 87178291200 +
                                                        z * (1.0 / 20922789888000 +
                                                             z * (-1.0 / 6402373705728000))))))));
    return (1.0 - 0.5 * z) + (z * c - x * r.lo);
}

// Taylor series in double-double for |r| <= pi/4: terms down to about 2^-113.
DD SinExact(DD r)
{
    DD z = Mul(r, r), term = r, sum = r;
    for (int n = 3; n <= 29; n += 2) {
        term = Neg(DivD(Mul(term, z), (double)((n - 1) * n)));
        sum = Add(sum, term);
    }
    return sum;
}

DD CosExact(DD r)
{
    DD z = Mul(r, r), term = {1.0, 0.0}, sum = {1.0, 0.0};
    for (int n = 2; n <= 30; n += 2) {
        term = Neg(DivD(Mul(term, z), (double)((n - 1) * n)));
        sum = Add(sum, term);
    }
    return sum;
}

float NextFloat(float f, bool up) // the float next to a finite f, toward +inf or -inf
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    if ((b & 0x7FFFFFFF) == 0)
        b = up ? 1u : 0x80000001u;
    else if ((f > 0) == up)
        b++;
    else
        b--;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

// The float nearest to v.hi + v.lo. Rounding hi alone goes wrong only when hi sits
// exactly halfway between two floats; then lo says which way the sum lies.
float RoundToFloat(DD v)
{
    float f = (float)v.hi;
    if ((double)f == v.hi || v.lo == 0.0)
        return f;
    float g = NextFloat(f, v.hi > (double)f);
    double mid = ((double)f + (double)g) * 0.5;
    if (v.hi != mid)
        return f;
    return ((v.lo > 0) == (g > f)) ? g : f;
}

// The float f is the rounding of every value within y * 2^-47 of y: then it is the
// rounding of the exact result too.
bool RoundsSafely(double y, float *f)
{
    double eps = (y < 0 ? -y : y) * 0x1p-47;
    float a = (float)(y - eps), b = (float)(y + eps);
    *f = a;
    return a == b;
}

bool NonFinite(float x)
{
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return (b & 0x7F800000) == 0x7F800000;
}

// tan(x), correctly rounded: tan r or -1 / tan r by the quadrant.
float Tan(float x)
{
    if (NonFinite(x))
        return x - x; // NaN, for NaN and both infinities
    float ax = x < 0 ? -x : x;
    int q;
    DD r = ReduceAny(ax, &q);
    bool odd = q & 1;
    double y = odd ? -CosFast(r) / SinFast(r) : SinFast(r) / CosFast(r);
    float f;
    if (!RoundsSafely(y, &f))
        f = RoundToFloat(odd ? Neg(Div(CosExact(r), SinExact(r))) : Div(SinExact(r), CosExact(r)));
    if (f == 0.0f) // tan(-0) = -0
        return x;
    return x < 0 ? -f : f;
}

// a * b + c rounded once, as a fused multiply-add does, for operands far from overflow
// and underflow: the exact product and sum, with the low part rounded to odd so that
// the final rounding cannot go wrong (Boldo and Melquiond's emulation).
double FmaSoft(double a, double b, double c)
{
    DD p = TwoProd(a, b);
    DD t = TwoSum(c, p.hi);
    DD v = TwoSum(t.lo, p.lo);
    if (v.lo != 0.0) { // inexact: round to odd
        uint64_t bits;
        std::memcpy(&bits, &v.hi, sizeof bits);
        if (!(bits & 1)) {
            bits += ((v.lo > 0) == (v.hi > 0)) ? 1 : -1;
            std::memcpy(&v.hi, &bits, sizeof bits);
        }
    }
    return t.hi + v.hi;
}

// Where the processor has the instruction it gives the same bits, faster.
#if defined(__x86_64__) && defined(__GNUC__)
#define QM_FMA_DISPATCH 1
#endif

template <bool hw> __attribute__((always_inline)) inline double Fma(double a, double b, double c)
{
    if constexpr (hw)
        return __builtin_fma(a, b, c);
    else
        return FmaSoft(a, b, c);
}

// Sine and cosine of floats: the same steps, constants and fused multiply-adds as the
// float sine and cosine of the common Linux C runtime on a processor with FMA, so the
// game computes what it always did there, now on every platform. A quadrant comes
// from a reduction by pi/2 (in double below 120, exactly against 4/pi above), then
// one of two short polynomials in double.
struct SinCosTable {
    double sign[4], invHalfPi, halfPi, c0, c1, s1, c2, s2, c3, s3, c4;
};
const SinCosTable kSinCos[2] = {
    {{1.0, -1.0, -1.0, 1.0},
     0x1.45f306dc9c883p+23,
     0x1.921fb54442d18p+0,
     0x1p+0,
     -0x1.ffffffd0c621cp-2,
     -0x1.555545995a603p-3,
     0x1.55553e1068f19p-5,
     0x1.1107605230bc4p-7,
     -0x1.6c087e89a359dp-10,
     -0x1.994eb3774cf24p-13,
     0x1.99343027bf8c3p-16},
    {{1.0, -1.0, -1.0, 1.0},
     0x1.45f306dc9c883p+23,
     0x1.921fb54442d18p+0,
     -0x1p+0,
     0x1.ffffffd0c621cp-2,
     -0x1.555545995a603p-3,
     -0x1.55553e1068f19p-5,
     0x1.1107605230bc4p-7,
     0x1.6c087e89a359dp-10,
     -0x1.994eb3774cf24p-13,
     -0x1.99343027bf8c3p-16},
};

// Entry k: the 32 bits of 4/pi that end 8 * (k + 1) - 1 bits after the binary point.
const uint32_t kFourOverPi[24] = {
    0xa2,       0xa2f9,     0xa2f983,   0xa2f9836e, 0xf9836e4e, 0x836e4e44, 0x6e4e4415, 0x4e441529,
    0x441529fc, 0x1529fc27, 0x29fc2757, 0xfc2757d1, 0x2757d1f5, 0x57d1f534, 0xd1f534dd, 0xf534ddc0,
    0x34ddc0db, 0xddc0db62, 0xc0db6295, 0xdb629599, 0x6295993c, 0x95993c43, 0x993c4390, 0x3c439041};

uint32_t AbsTop12(float x)
{
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return (b >> 20) & 0x7FF;
}

template <bool hw>
__attribute__((always_inline)) inline float SinCosPoly(double x, double x2, const SinCosTable *p,
                                                       int n) // n odd: cosine
{
    if ((n & 1) == 0) {
        double x3 = x * x2;
        double s1 = Fma<hw>(x2, p->s3, p->s2);
        double x7 = x3 * x2;
        double s = Fma<hw>(x3, p->s1, x);
        return (float)Fma<hw>(x7, s1, s);
    }
    double x4 = x2 * x2;
    double c2 = Fma<hw>(x2, p->c4, p->c3);
    double c1 = Fma<hw>(x2, p->c1, p->c0);
    double x6 = x4 * x2;
    double c = Fma<hw>(x4, p->c2, c1);
    return (float)Fma<hw>(x6, c2, c);
}

template <bool hw>
__attribute__((always_inline)) inline double ReduceFast(double x, const SinCosTable *p, int *np)
{
    double r = x * p->invHalfPi;
    int n = ((int32_t)r + 0x800000) >> 24;
    *np = n;
    return Fma<hw>(-(double)n, p->halfPi, x);
}

double ReduceLarge(uint32_t xi, int *np)
{
    const uint32_t *arr = &kFourOverPi[(xi >> 26) & 15];
    int shift = (xi >> 23) & 7;
    xi = (xi & 0xFFFFFF) | 0x800000;
    xi <<= shift;
    uint64_t res0 = (uint32_t)(xi * arr[0]);
    uint64_t res1 = (uint64_t)xi * arr[4];
    uint64_t res2 = (uint64_t)xi * arr[8];
    res0 = (res2 >> 32) | (res0 << 32);
    res0 += res1;
    uint64_t n = (res0 + (1ULL << 61)) >> 62;
    res0 -= n << 62;
    *np = (int)n;
    return (double)(int64_t)res0 * 0x1.921fb54442d18p-62;
}

template <bool hw> __attribute__((always_inline)) inline float SinCosT(float y, bool cosine)
{
    double x = y;
    const SinCosTable *p = &kSinCos[0];
    if (AbsTop12(y) < AbsTop12(0x1.921fb6p-1f)) { // below pi/4
        if (AbsTop12(y) < AbsTop12(0x1p-12f))
            return cosine ? 1.0f : y;
        return SinCosPoly<hw>(x, x * x, p, cosine);
    }
    int n, quadrant;
    if (AbsTop12(y) < AbsTop12(120.0f)) {
        x = ReduceFast<hw>(x, p, &n);
        quadrant = n;
    } else if (AbsTop12(y) < AbsTop12(__builtin_inff())) {
        uint32_t xi;
        std::memcpy(&xi, &y, sizeof xi);
        x = ReduceLarge(xi, &n);
        quadrant = n + (int)(xi >> 31);
    } else {
        return y - y; // NaN for infinities and NaN
    }
    double s = p->sign[quadrant & 3];
    if (quadrant & 2)
        p = &kSinCos[1];
    return SinCosPoly<hw>(x * s, x * x, p, cosine ? n ^ 1 : n);
}

float SinCosSoft(float y, bool cosine)
{
    return SinCosT<false>(y, cosine);
}

#ifdef QM_FMA_DISPATCH
__attribute__((target("fma"))) float SinCosHard(float y, bool cosine)
{
    return SinCosT<true>(y, cosine);
}

bool HasFma()
{
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("fma"));
    return has;
}
#endif

float SinCos(float y, bool cosine)
{
#ifdef QM_FMA_DISPATCH
    if (HasFma())
        return SinCosHard(y, cosine);
#endif
    return SinCosSoft(y, cosine);
}

// asin(t) for |t| <= 1/2 by its power series, in double-double.
DD AsinSeries(DD t)
{
    DD z = Mul(t, t), term = t, sum = t;
    for (int n = 1; n <= 60; n++) {
        term = DivD(MulD(Mul(term, z), (double)((2 * n - 1) * (2 * n - 1))),
                    (double)(2 * n * (2 * n + 1)));
        sum = Add(sum, term);
        double mag = term.hi < 0 ? -term.hi : term.hi, s = sum.hi < 0 ? -sum.hi : sum.hi;
        if (mag <= s * 0x1p-112)
            break;
    }
    return sum;
}

} // namespace

float SinF(float x)
{
    return SinCos(x, false);
}

float CosF(float x)
{
    return SinCos(x, true);
}

float TanF(float x)
{
    return Tan(x);
}

double AcosD(double x)
{
    if (!(x >= -1.0 && x <= 1.0))
        return __builtin_nan("");
    if (x >= -0.5 && x <= 0.5) // acos x = pi/2 - asin x
        return Add(kPiOver2, Neg(AsinSeries({x, 0.0}))).hi;
    // Near +-1: acos x = 2 asin sqrt((1 - x) / 2), and pi minus that for negative x.
    double a = x > 0 ? 1.0 - x : 1.0 + x; // exact
    if (a == 0.0)
        return x > 0 ? 0.0 : kPi.hi;
    DD half = AsinSeries(SqrtD(a * 0.5));
    DD twice = {2.0 * half.hi, 2.0 * half.lo};
    return (x > 0 ? twice : Add(kPi, Neg(twice))).hi;
}
