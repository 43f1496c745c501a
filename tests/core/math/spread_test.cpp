// The spread of durations in fixed memory against the exact figures of the sorted list.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "core/spread.h"

namespace {

Spread Exact(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    size_t rank = (n * 99 + 99) / 100;
    return {median, v[std::min(rank, n) - 1], v[n - 1]};
}

// The error the counting allows: half a microsecond of rounding below 8.192 ms, and
// 1/8192 of the duration above.
double Allowed(double seconds)
{
    return std::max(0.5e-6, seconds / 8192) + 1e-12;
}

TEST(Spread, MatchesTheSortedFiguresWithinItsPrecision)
{
    std::mt19937_64 rng(7);
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    struct Case {
        const char *name;
        std::vector<double> values;
    };
    std::vector<Case> cases = {
        {"one", {0.0123}},
        {"two: the median between them", {0.001, 0.004}},
        {"all alike", std::vector<double>(1001, 0.0166667)},
        {"whole microseconds below 8 ms", {}},
        {"frames of 1 to 40 ms", {}},
        {"a few stalls of seconds among fast frames", {}},
        {"the 99th percentile on the edge of a run of slow frames", {}},
    };
    for (int i = 0; i < 5000; i++)
        cases[3].values.push_back((double)(rng() % 8192) * 1e-6);
    for (int i = 0; i < 20001; i++)
        cases[4].values.push_back(uniform(0.001, 0.040));
    for (int i = 0; i < 3000; i++)
        cases[5].values.push_back(i % 500 == 7 ? uniform(1, 30) : uniform(0.0005, 0.003));
    for (int i = 0; i < 1000; i++)
        cases[6].values.push_back(i < 990 ? 0.002 : 0.050 + i * 1e-4);

    for (const Case &c : cases) {
        SpreadCounts s = {};
        ASSERT_TRUE(SpreadStart(&s));
        for (double v : c.values)
            SpreadAdd(&s, v);
        Spread got = SpreadOf(s), want = Exact(c.values);
        EXPECT_EQ(s.count, c.values.size()) << c.name;
        EXPECT_NEAR(got.median, want.median, Allowed(want.median)) << c.name;
        EXPECT_NEAR(got.p99, want.p99, Allowed(want.p99)) << c.name;
        EXPECT_EQ(got.most, want.most) << c.name;
        SpreadFree(&s);
    }
}

TEST(Spread, OddDurationsCountWithoutBreakingTheFigures)
{
    SpreadCounts s = {};
    EXPECT_EQ(SpreadOf(s).most, 0) << "never started";
    ASSERT_TRUE(SpreadStart(&s));
    Spread empty = SpreadOf(s);
    EXPECT_EQ(empty.median, 0);
    EXPECT_EQ(empty.p99, 0);
    // A clock stepping back or a broken reading counts as no time at all.
    SpreadAdd(&s, -0.5);
    SpreadAdd(&s, std::nan(""));
    EXPECT_EQ(s.count, 2u);
    EXPECT_EQ(SpreadOf(s).median, 0);
    EXPECT_EQ(SpreadOf(s).most, 0);
    // Longer than the buckets reach: the largest stays exact, the ranks stop at the end.
    SpreadAdd(&s, 1e7);
    Spread huge = SpreadOf(s);
    EXPECT_EQ(huge.most, 1e7);
    EXPECT_GT(huge.p99, 2000.0);
    EXPECT_LE(huge.p99, 1e7);
    // Starting again empties it.
    ASSERT_TRUE(SpreadStart(&s));
    SpreadAdd(&s, 0.002);
    EXPECT_EQ(s.count, 1u);
    EXPECT_NEAR(SpreadOf(s).median, 0.002, 1e-12);
    SpreadFree(&s);
    EXPECT_EQ(s.buckets, nullptr);
}

} // namespace
