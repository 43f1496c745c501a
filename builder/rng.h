// rng.h -- the builder's own fixed-seed random numbers, so every build gives the same bytes
#pragma once

#include <cstdint>

// A hash of one integer; the noise lattices and the seeds of the generators use it.
inline uint32_t HashInt(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

inline uint32_t NextRandom(uint32_t &state)
{
    state = state * 1664525U + 1013904223U;
    return HashInt(state);
}

// 0 <= result < 1
inline float RandomUnit(uint32_t &state)
{
    return (NextRandom(state) >> 8) * (1.0f / 16777216.0f);
}

inline float RandomRange(uint32_t &state, float lo, float hi)
{
    return lo + (hi - lo) * RandomUnit(state);
}

// lo <= result < hi
inline int RandomInt(uint32_t &state, int lo, int hi)
{
    return lo + (int)(NextRandom(state) % (uint32_t)(hi - lo));
}
