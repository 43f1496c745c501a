// mmio.h -- a small reader that walks RIFF chunks, for the WAV reader
//
// Read-only, over a file's bytes in memory (the caller reads the file; its buffer is the
// whole file). Offsets are 64-bit so that no chunk size can wrap them, and every search
// stops at the end of the file or of the parent chunk, so it always ends.
#pragma once

#include <cstdint>

constexpr uint32_t MakeFourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

enum { MMIO_FINDCHUNK = 0x10 };

// A chunk as the reader found it.
struct MMCKINFO {
    uint32_t id;        // four-character code
    uint32_t size;      // bytes of chunk data, as the file claims
    uint32_t formType;  // form type of "RIFF" and "LIST" chunks
    int64_t dataOffset; // file offset of the chunk data (the form type for RIFF and LIST)
    uint32_t flags;
};

// The read window into the file's I/O buffer, for copying straight out of it.
struct MMIOINFO {
    uint8_t *next;    // next byte to read
    uint8_t *endRead; // one past the last valid byte
};

struct MmioFile;
typedef MmioFile *HMMIO;

HMMIO MmioOpenMemory(const uint8_t *data, int64_t size); // the bytes must outlive it
void MmioClose(HMMIO h);
int64_t MmioRead(HMMIO h, void *dst, int64_t count); // bytes read (short at the end); -1 on error
int64_t MmioSeek(HMMIO h, int64_t offset);           // from the start; the new offset or -1
int64_t MmioFileSize(HMMIO h);
// Reads the chunk header at the current offset; with MMIO_FINDCHUNK skips to the first
// chunk whose id is ck->id, within parent when given. Leaves the file at the chunk data
// (after the form type for RIFF and LIST).
bool MmioDescend(HMMIO h, MMCKINFO *ck, const MMCKINFO *parent, uint32_t flags);
bool MmioAscend(HMMIO h, const MMCKINFO *ck); // to the end of the chunk and its pad byte
bool MmioGetInfo(HMMIO h, MMIOINFO *info);
bool MmioAdvance(HMMIO h, MMIOINFO *info); // the next buffer; next == endRead at the end
bool MmioSetInfo(HMMIO h, const MMIOINFO *info);
