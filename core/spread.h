// spread.h -- the median, 99th percentile and largest of any number of durations, in
// memory that does not grow with their number
#pragma once

#include <cstdint>

// Durations are counted to the nearest microsecond up to 8.192 ms and within 1/8192 of
// their length above (a microsecond up to 16 ms), up to about 36 minutes: longer ones
// count as that, and the largest is kept exactly.
struct SpreadCounts {
    uint32_t *buckets; // null until SpreadStart
    uint32_t count;    // durations counted; the first 4,294,967,295 are
    double most;       // seconds
};

struct Spread {
    double median, p99, most; // seconds; the 99th percentile by nearest rank
};

bool SpreadStart(SpreadCounts *s); // empty, with its memory; false when out of memory
void SpreadFree(SpreadCounts *s);
void SpreadAdd(SpreadCounts *s, double seconds); // below zero or not a number counts as 0
Spread SpreadOf(const SpreadCounts &s);          // all zero when empty
