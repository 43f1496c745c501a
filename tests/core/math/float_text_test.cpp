// float_text_test.cpp -- the browser build's float text against the C++ library's
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <initializer_list>
#include <random>
#include <string>

#include "core/float_text.h"

namespace {

// Writes floats as text and reads text as floats with the portable functions, and holds each
// result against std::to_chars and std::from_chars. Portable and Library give the text of one
// float by the two routes, and FromBits makes floats from raw bit patterns. Two tests compare the
// written text, first for chosen values and then for a sweep; the third compares which strings are
// accepted and the bits read from them. The tests share no state and can run in any order.
std::string Portable(float v)
{
    char buf[32];
    return std::string(buf, FloatToCharsPortable(buf, v));
}

std::string Library(float v)
{
    char buf[64];
    // to_chars writes no terminating zero, so the string runs from buf to the returned ptr.
    // Without a format it picks the shorter notation: 1e5f gives "1e+05", not "100000".
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

float FromBits(uint32_t b)
{
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

TEST(FloatText, NotableFloatsPrintAsToCharsDoes)
{
    // 16777217 is 2^24 + 1, which a float cannot hold, so it rounds to the entry before it.
    const float cases[] = {0.0f,
                           -0.0f,
                           1.0f,
                           -1.0f,
                           0.1f,
                           0.5f,
                           8.0f,
                           100.0f,
                           1e5f,
                           1234567.0f,
                           12345678.0f,
                           123456789.0f,
                           1e10f,
                           1e15f,
                           1e16f,
                           3.4028235e38f,
                           1.17549435e-38f,
                           1e-5f,
                           1e-4f,
                           0.001f,
                           0.017453292f,
                           2.5e-7f,
                           FromBits(1),
                           FromBits(0x7f7fffff),
                           16777216.0f,
                           16777217.0f,
                           9.999999e-5f};
    for (float v : cases)
        EXPECT_EQ(Portable(v), Library(v)) << v;
}

// Powers of two and their neighbours, where the spacing of floats changes, and a wide
// sweep of random finite floats.
TEST(FloatText, EveryPowerOfTwoAndRandomFloatsPrintAsToCharsDoes)
{
    int failures = 0;
    auto check = [&](uint32_t bits) {
        float v = FromBits(bits);
        // The sweep does reach NaN patterns: with e = 0 and d = -1 the sum wraps to 0xFFFFFFFF.
        if (!std::isfinite(v))
            return;
        std::string p = Portable(v), l = Library(v);
        // Every mismatch is counted, but only the first nine are printed.
        if (p != l && ++failures < 10)
            ADD_FAILURE() << "bits 0x" << std::hex << bits << ": " << p << " vs " << l;
    };
    // Here e is the exponent field: e = 127 gives 0x3F800000, which is 1.0, and d = -1 the float
    // just below it.
    for (uint32_t e = 0; e < 255; e++)
        for (int d = -2; d <= 2; d++)
            check((e << 23) + (uint32_t)d);
    // The fixed seed makes a failure repeat on the next run.
    std::mt19937 rng(18);
    for (int i = 0; i < 200000; i++)
        check(rng());
    EXPECT_EQ(failures, 0);
}

TEST(FloatText, ReadingAcceptsAndRefusesWhatFromCharsDoes)
{
    const char *cases[] = {"1.5",
                           "-0.25",
                           "1e3",
                           "1E-2",
                           ".5",
                           "5.",
                           "0",
                           "-0",
                           "3.4028235e38",
                           "1e-40",
                           "123456789012345678901234567890",
                           "0.000001",
                           "+1",
                           " 1",
                           "1e",
                           "1e+",
                           "e5",
                           "-",
                           "",
                           ".",
                           "0x1p3",
                           "1e50",
                           "-1e50",
                           "1e-60",
                           "1.2.3",
                           "1,5"};
    for (const char *text : cases) {
        const char *end = text + std::strlen(text);
        float mine = -7, lib = -7;
        bool ok = FloatFromCharsPortable(text, end, &mine);
        auto r = std::from_chars(text, end, lib);
        // from_chars stops quietly at the first character it cannot use, so "1.2.3" succeeds with
        // 1.2; comparing ptr with end refuses such leftovers.
        bool libOk = r.ec == std::errc() && r.ptr == end;
        EXPECT_EQ(ok, libOk) << '"' << text << '"';
        if (ok && libOk) {
            // Comparing bytes tells -0 from 0, which == would call equal.
            EXPECT_EQ(std::memcmp(&mine, &lib, 4), 0) << '"' << text << '"';
        }
    }
    // Words are not numbers to the X reader, whatever the library makes of them.
    float f;
    for (const char *word : {"inf", "nan", "-inf", "infinity"})
        EXPECT_FALSE(FloatFromCharsPortable(word, word + std::strlen(word), &f)) << word;
}

} // namespace
