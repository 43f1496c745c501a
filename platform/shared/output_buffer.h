// output_buffer.h -- the buffer in front of every output file, the same on every platform
//
// For the system backends: their OutputFile holds one, and they supply only the write
// that empties it, OutputWriteAll. After a failed write every later call fails too.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

struct OutputFile;

struct OutputBuffer {
    char bytes[65536];
    size_t used = 0;
    bool failed = false;
};

// The backend's: all of data through the system to f's file, or false with the reason.
bool OutputWriteAll(OutputFile *f, const char *data, size_t size, std::string *why);

inline bool OutputBufferFlush(OutputBuffer *b, OutputFile *f, std::string *why)
{
    if (b->failed) {
        *why = "an earlier write failed";
        return false;
    }
    if (b->used > 0 && !OutputWriteAll(f, b->bytes, b->used, why)) {
        b->failed = true;
        return false;
    }
    b->used = 0;
    return true;
}

inline bool OutputBufferWrite(OutputBuffer *b, OutputFile *f, const void *data, size_t size,
                              std::string *why)
{
    if (b->failed) {
        *why = "an earlier write failed";
        return false;
    }
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        if (b->used == sizeof b->bytes && !OutputBufferFlush(b, f, why))
            return false;
        size_t n = std::min(sizeof b->bytes - b->used, size);
        std::memcpy(b->bytes + b->used, p, n);
        b->used += n;
        p += n;
        size -= n;
    }
    return true;
}
