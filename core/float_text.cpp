// float_text.cpp -- shortest round-trip float text, and its reading back
#include "core/float_text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__EMSCRIPTEN__)
#define QM_FLOAT_CHARCONV 0 // its C++ library has no float to_chars or from_chars
#else
#define QM_FLOAT_CHARCONV 1
#endif

namespace {

// A non-negative integer of up to 320 bits, for exact digit generation.
struct Big {
    uint32_t w[10] = {};
    int n = 0; // words in use

    explicit Big(uint64_t v = 0)
    {
        while (v) {
            w[n++] = (uint32_t)v;
            v >>= 32;
        }
    }
    void MulSmall(uint32_t k)
    {
        uint64_t carry = 0;
        for (int i = 0; i < n; i++) {
            uint64_t t = (uint64_t)w[i] * k + carry;
            w[i] = (uint32_t)t;
            carry = t >> 32;
        }
        if (carry)
            w[n++] = (uint32_t)carry;
    }
    void Shift(int bits) // times 2^bits
    {
        while (bits >= 32) {
            for (int i = n; i > 0; i--)
                w[i] = w[i - 1];
            w[0] = 0;
            n++;
            bits -= 32;
        }
        if (bits) {
            uint32_t carry = 0;
            for (int i = 0; i < n; i++) {
                uint32_t t = w[i];
                w[i] = (t << bits) | carry;
                carry = t >> (32 - bits);
            }
            if (carry)
                w[n++] = carry;
        }
    }
};

int Compare(const Big &a, const Big &b)
{
    if (a.n != b.n)
        return a.n < b.n ? -1 : 1;
    for (int i = a.n - 1; i >= 0; i--)
        if (a.w[i] != b.w[i])
            return a.w[i] < b.w[i] ? -1 : 1;
    return 0;
}

Big Add(const Big &a, const Big &b)
{
    Big r;
    uint64_t carry = 0;
    int n = a.n > b.n ? a.n : b.n;
    for (int i = 0; i < n; i++) {
        uint64_t t = (uint64_t)(i < a.n ? a.w[i] : 0) + (i < b.n ? b.w[i] : 0) + carry;
        r.w[i] = (uint32_t)t;
        carry = t >> 32;
    }
    r.n = n;
    if (carry)
        r.w[r.n++] = (uint32_t)carry;
    return r;
}

void Sub(Big &a, const Big &b) // a -= b, a >= b
{
    int64_t borrow = 0;
    for (int i = 0; i < a.n; i++) {
        int64_t t = (int64_t)a.w[i] - (i < b.n ? b.w[i] : 0) - borrow;
        borrow = t < 0;
        a.w[i] = (uint32_t)(t + (borrow << 32));
    }
    while (a.n && !a.w[a.n - 1])
        a.n--;
}

// The shortest digits that read back as v (> 0, finite), the last one the nearest, by
// exact arithmetic (Steele and White's free-format method as Burger and Dybvig give
// it): v = 0.d1 d2 ... x 10^k. Returns the digit count.
int ShortestDigits(float v, char *digits, int *k)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    int be = (int)((bits >> 23) & 0xff);
    uint32_t f = bits & 0x7fffff;
    int e;
    if (be) {
        f |= 0x800000;
        e = be - 150;
    } else {
        e = -149;
    }
    // The interval of decimals that read back as v: both ends belong to it when the
    // mantissa is even (reading rounds a tie to the even float).
    bool inclusive = (f & 1) == 0;
    bool unequal = f == 0x800000 && be > 1; // the float below is half as far
    Big r, s, mPlus, mMinus;
    if (e >= 0) {
        r = Big(f);
        r.Shift(e + (unequal ? 2 : 1));
        s = Big(unequal ? 4 : 2);
        mPlus = Big(1);
        mPlus.Shift(e + (unequal ? 1 : 0));
        mMinus = Big(1);
        mMinus.Shift(e);
    } else {
        r = Big((uint64_t)f << (unequal ? 2 : 1));
        s = Big(1);
        s.Shift(-e + (unequal ? 2 : 1));
        mPlus = Big(unequal ? 2 : 1);
        mMinus = Big(1);
    }
    int est = (int)std::ceil(std::log10((double)v) - 1e-10);
    if (est >= 0) {
        for (int i = 0; i < est; i++)
            s.MulSmall(10);
    } else {
        for (int i = 0; i < -est; i++) {
            r.MulSmall(10);
            mPlus.MulSmall(10);
            mMinus.MulSmall(10);
        }
    }
    int c = Compare(Add(r, mPlus), s);
    if (c > 0 || (inclusive && c == 0)) {
        s.MulSmall(10);
        est++;
    }
    *k = est;
    int n = 0;
    for (;;) {
        r.MulSmall(10);
        mPlus.MulSmall(10);
        mMinus.MulSmall(10);
        int d = 0;
        while (Compare(r, s) >= 0) {
            Sub(r, s);
            d++;
        }
        int lowCmp = Compare(r, mMinus);
        int highCmp = Compare(Add(r, mPlus), s);
        bool low = lowCmp < 0 || (inclusive && lowCmp == 0);
        bool high = highCmp > 0 || (inclusive && highCmp == 0);
        if (!low && !high) {
            digits[n++] = (char)('0' + d);
            continue;
        }
        if (low && high) {
            // Both the digit and the one above read back: the nearer, a tie to the even.
            Big twice = r;
            twice.MulSmall(2);
            int half = Compare(twice, s);
            if (half > 0 || (half == 0 && (d & 1)))
                d++;
        } else if (high) {
            d++;
        }
        digits[n++] = (char)('0' + d);
        return n;
    }
}

char *Put(char *p, const char *s, int n)
{
    std::memcpy(p, s, (size_t)n);
    return p + n;
}

} // namespace

char *FloatToCharsPortable(char *buf, float v)
{
    char *p = buf;
    if (std::signbit(v))
        *p++ = '-';
    v = std::fabs(v);
    if (v == 0.0f) {
        *p++ = '0';
        return p;
    }
    char d[16];
    int k;
    int n = ShortestDigits(v, d, &k);
    int exp = k - 1; // of the first digit
    // Scientific: d[.ddd]e(+|-)XX, with at least two exponent digits.
    char sci[32];
    int sl = 0;
    sci[sl++] = d[0];
    if (n > 1) {
        sci[sl++] = '.';
        for (int i = 1; i < n; i++)
            sci[sl++] = d[i];
    }
    int ae = exp < 0 ? -exp : exp;
    sci[sl++] = 'e';
    sci[sl++] = exp < 0 ? '-' : '+';
    if (ae >= 100)
        sci[sl++] = (char)('0' + ae / 100);
    sci[sl++] = (char)('0' + ae / 10 % 10);
    sci[sl++] = (char)('0' + ae % 10);
    // Fixed: the same digits with the point moved.
    int fixedLength = exp >= n - 1 ? exp + 1 : exp >= 0 ? n + 1 : n + 1 - exp;
    if (fixedLength > sl)
        return Put(p, sci, sl);
    if (exp >= n - 1) {
        // A whole number: printed exact, which takes as many digits and is nearer. Fixed
        // wins only below 10^14, well inside 64 bits.
        uint64_t whole = (uint64_t)v;
        char t[24];
        int tl = 0;
        do {
            t[tl++] = (char)('0' + whole % 10);
            whole /= 10;
        } while (whole);
        while (tl)
            *p++ = t[--tl];
        return p;
    }
    if (exp >= 0) {
        p = Put(p, d, exp + 1);
        *p++ = '.';
        return Put(p, d + exp + 1, n - exp - 1);
    }
    *p++ = '0';
    *p++ = '.';
    for (int i = 0; i < -exp - 1; i++)
        *p++ = '0';
    return Put(p, d, n);
}

char *FloatToChars(char *buf, float v)
{
#if QM_FLOAT_CHARCONV
    return std::to_chars(buf, buf + 32, v).ptr;
#else
    return FloatToCharsPortable(buf, v);
#endif
}

bool FloatFromChars(const char *first, const char *last, float *out)
{
#if QM_FLOAT_CHARCONV
    float f;
    auto r = std::from_chars(first, last, f);
    if (r.ec != std::errc() || r.ptr != last)
        return false;
    *out = f;
    return true;
#else
    return FloatFromCharsPortable(first, last, out);
#endif
}

bool FloatFromCharsPortable(const char *first, const char *last, float *out)
{
    // The grammar first: strtof alone would also take spaces, '+', hex, inf and nan.
    const char *s = first;
    if (s < last && *s == '-')
        s++;
    int digits = 0;
    while (s < last && *s >= '0' && *s <= '9')
        s++, digits++;
    if (s < last && *s == '.')
        for (s++; s < last && *s >= '0' && *s <= '9'; s++)
            digits++;
    if (!digits)
        return false;
    if (s < last && (*s == 'e' || *s == 'E')) {
        s++;
        if (s < last && (*s == '-' || *s == '+'))
            s++;
        const char *e = s;
        while (s < last && *s >= '0' && *s <= '9')
            s++;
        if (s == e)
            return false;
    }
    if (s != last || last - first > 400)
        return false;
    char text[404];
    std::memcpy(text, first, (size_t)(last - first));
    text[last - first] = 0;
    errno = 0;
    float f = std::strtof(text, nullptr);
    if (std::isinf(f) || (errno == ERANGE && f == 0.0f))
        return false; // beyond the floats, or below the smallest

    *out = f;
    return true;
}
