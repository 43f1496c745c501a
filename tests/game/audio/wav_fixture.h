// wav_fixture.h -- builds small RIFF/WAVE files byte by byte for the audio tests
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/test_files.h"

inline std::string U16(uint16_t v)
{
    return std::string{char(v & 255), char(v >> 8)};
}
inline std::string U32(uint32_t v)
{
    return U16(uint16_t(v)) + U16(uint16_t(v >> 16));
}

// A chunk with its pad byte; claimed overrides the size written in the header.
inline std::string Chunk(const std::string &id, const std::string &body, int64_t claimed = -1)
{
    std::string s = id + U32(claimed < 0 ? uint32_t(body.size()) : uint32_t(claimed)) + body;
    if (body.size() & 1)
        s += '\0';
    return s;
}

inline std::string Riff(const std::string &chunks, const std::string &form = "WAVE")
{
    return Chunk("RIFF", form + chunks);
}

// The 16-byte head of a "fmt " chunk.
inline std::string FmtHead(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    uint16_t align = uint16_t(channels * bits / 8);
    return U16(tag) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits);
}

inline std::string Pcm16(const std::vector<int16_t> &s)
{
    std::string out;
    for (int16_t v : s)
        out += U16(uint16_t(v));
    return out;
}

inline std::string MonoWav(uint32_t rate, const std::vector<int16_t> &s)
{
    return Riff(Chunk("fmt ", FmtHead(1, 1, rate, 16)) + Chunk("data", Pcm16(s)));
}

// Writes bytes to a file in the test's own temporary folder and returns its path.
inline std::string WriteTemp(const std::string &name, const std::string &bytes)
{
    std::string path = Temp(name);
    FILE *f = fopen(path.c_str(), "wb");
    if (f) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    return path;
}
