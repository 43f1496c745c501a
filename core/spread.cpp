// spread.cpp -- durations counted in buckets: by the microsecond at first, then 4096
// buckets for each doubling
#include "core/spread.h"

#include <cmath>
#include <cstdlib>

static const int kExactBits = 13; // microseconds below 2^13 have a bucket each
static const uint64_t kExact = 1ull << kExactBits;
static const int kHalfBits = kExactBits - 1;       // buckets per doubling above: 2^12
static const uint64_t kLargest = (1ull << 31) - 1; // microseconds
static const int kDoublings = 31 - kExactBits;
static const size_t kBuckets = kExact + ((size_t)kDoublings << kHalfBits);

static uint64_t Ticks(double seconds)
{
    double us = seconds * 1e6 + 0.5;
    if (!(us >= 1)) // below half a microsecond, negative or not a number
        return 0;
    return us >= (double)kLargest ? kLargest : (uint64_t)us;
}

static size_t BucketOf(uint64_t t)
{
    if (t < kExact)
        return (size_t)t;
    int top = 63 - __builtin_clzll(t); // kExactBits or more
    int shift = top - kHalfBits;
    uint64_t sub = (t >> shift) - (1ull << kHalfBits);
    return (size_t)(kExact + ((uint64_t)(top - kExactBits) << kHalfBits) + sub);
}

// The middle of the microseconds a bucket holds, in seconds.
static double BucketSeconds(size_t b)
{
    if (b < kExact)
        return b * 1e-6;
    size_t above = b - kExact;
    int shift = (int)(above >> kHalfBits) + 1;
    uint64_t first = ((1ull << kHalfBits) + (above & ((1ull << kHalfBits) - 1))) << shift;
    return (first + ((1ull << shift) - 1) / 2.0) * 1e-6;
}

bool SpreadStart(SpreadCounts *s)
{
    SpreadFree(s);
    // calloc: the pages no duration falls in are never touched.
    s->buckets = (uint32_t *)std::calloc(kBuckets, sizeof(uint32_t));
    return s->buckets != nullptr;
}

void SpreadFree(SpreadCounts *s)
{
    std::free(s->buckets);
    *s = {};
}

void SpreadAdd(SpreadCounts *s, double seconds)
{
    if (!s->buckets || s->count == UINT32_MAX)
        return;
    if (!(seconds > 0))
        seconds = 0;
    s->buckets[BucketOf(Ticks(seconds))]++;
    s->count++;
    if (seconds > s->most)
        s->most = seconds;
}

// The duration of the given rank, 1 for the shortest.
static double AtRank(const SpreadCounts &s, uint64_t rank)
{
    uint64_t seen = 0;
    for (size_t b = 0; b < kBuckets; b++) {
        seen += s.buckets[b];
        if (seen >= rank)
            return std::fmin(BucketSeconds(b), s.most);
    }
    return s.most;
}

Spread SpreadOf(const SpreadCounts &s)
{
    if (!s.buckets || s.count == 0)
        return {0, 0, 0};
    uint64_t n = s.count;
    double median = n % 2 ? AtRank(s, n / 2 + 1) : (AtRank(s, n / 2) + AtRank(s, n / 2 + 1)) / 2;
    uint64_t rank = (n * 99 + 99) / 100;
    return {median, AtRank(s, rank < n ? rank : n), s.most};
}
