// wave_file.cpp -- the RIFF/WAVE reader
#include "core/wave_file.h"

#include <cstdlib>
#include <cstring>

// Reads a WAVE file held in memory: Open checks the RIFF header, takes the sample format and stops
// at the first byte of the data chunk, and Read then hands out the samples in order. ReadFormat
// has to run before the search for the data chunk because it fills riffChunk, which bounds that
// search. Failures go through Fail, which leaves the reason in error.
static uint16_t Le16(const uint8_t *p)
{
    return uint16_t(p[0] | p[1] << 8);
}
static uint32_t Le32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Keeps the pointer, not a copy, so why has to be a string that stays alive, as the literals here
// do.
static int32_t Fail(WaveFile *wf, const char *why)
{
    wf->error = why;
    return E_FAIL;
}

int32_t WaveFile::Open(const uint8_t *data, size_t size)
{
    MmioClose(hmmio);
    hmmio = nullptr;
    free(format);
    format = nullptr;
    error = nullptr;
    HMMIO h = MmioOpenMemory(data, (int64_t)size);
    if (!h)
        return Fail(this, "no file");
    int32_t hr = ReadFormat(h);
    if (hr != WAVE_OK) {
        MmioClose(h);
        return hr;
    }
    hmmio = h;
    // The data chunk may lie anywhere among the form's sub-chunks, also before "fmt ".
    if (MmioSeek(hmmio, riffChunk.dataOffset + 4) == -1)
        return Fail(this, "cannot seek to the first chunk");
    // MmioDescend takes the wanted id from this record, then overwrites the record with the chunk
    // it finds.
    dataChunk.id = MakeFourCC('d', 'a', 't', 'a');
    if (!MmioDescend(hmmio, &dataChunk, &riffChunk, MMIO_FINDCHUNK))
        return Fail(this, "no \"data\" chunk");
    return WAVE_OK;
}

int32_t WaveFile::Open(std::vector<uint8_t> &&bytes)
{
    // Close comes before the move because it empties file; the other Open leaves file alone, so
    // the pointer passed to it stays valid.
    Close();
    file = std::move(bytes);
    return Open(file.data(), file.size());
}

int32_t WaveFile::ReadFormat(HMMIO h)
{
    format = nullptr;
    if (!MmioDescend(h, &riffChunk, nullptr, 0))
        return Fail(this, "not a RIFF file");
    if (riffChunk.id != MakeFourCC('R', 'I', 'F', 'F') ||
        riffChunk.formType != MakeFourCC('W', 'A', 'V', 'E'))
        return Fail(this, "not a RIFF/WAVE file");
    MMCKINFO fmt = {};
    fmt.id = MakeFourCC('f', 'm', 't', ' ');
    if (!MmioDescend(h, &fmt, &riffChunk, MMIO_FINDCHUNK))
        return Fail(this, "no \"fmt \" chunk");
    if (fmt.size < 16)
        return Fail(this, "\"fmt \" chunk shorter than 16 bytes");
    uint8_t head[16];
    if (MmioRead(h, head, 16) != 16)
        return Fail(this, "\"fmt \" chunk cut off by the end of the file");
    uint16_t extra = 0;
    uint16_t tag = Le16(head);
    // The extra-size field and its bytes are read only where the chunk holds them, so a
    // short non-PCM "fmt " never takes the next chunk's bytes for its own.
    if (tag != WAVE_FORMAT_PCM && fmt.size >= 18) {
        uint8_t two[2];
        if (MmioRead(h, two, 2) != 2)
            return Fail(this, "\"fmt \" chunk cut off by the end of the file");
        extra = Le16(two);
        // fmt.size is at least 18 here, so the subtraction can't wrap: a 40-byte chunk allows up
        // to 22 extra bytes.
        if (extra > fmt.size - 18)
            return Fail(this, "format extra bytes run past the \"fmt \" chunk");
    }
    // Head and extra bytes share one block, so a single free releases both and ExtraBytes finds
    // the latter at offset 18.
    uint8_t *block = static_cast<uint8_t *>(malloc(18 + size_t(extra)));
    if (!block)
        return Fail(this, "out of memory");
    format = reinterpret_cast<WAVEFORMATEX *>(block);
    format->formatTag = tag;
    format->channels = Le16(head + 2);
    format->samplesPerSec = Le32(head + 4);
    format->avgBytesPerSec = Le32(head + 8);
    format->blockAlign = Le16(head + 12);
    format->bitsPerSample = Le16(head + 14);
    format->extraSize = extra;
    if (extra && MmioRead(h, block + 18, extra) != extra) {
        free(format);
        format = nullptr;
        return Fail(this, "\"fmt \" chunk cut off by the end of the file");
    }
    if (!MmioAscend(h, &fmt)) {
        free(format);
        format = nullptr;
        return Fail(this, "cannot skip the rest of the \"fmt \" chunk");
    }
    return WAVE_OK;
}

// Gives at most what remains of the data chunk, so a call after the last sample byte returns
// WAVE_OK with *bytesRead 0. If the chunk claims 100 bytes but the file holds 60, asking for 100
// copies 60 and then fails with *bytesRead still 0.
int32_t WaveFile::Read(uint32_t count, uint8_t *buffer, uint32_t *bytesRead)
{
    *bytesRead = 0;
    MMIOINFO info;
    if (!hmmio || !MmioGetInfo(hmmio, &info))
        return Fail(this, "the file is not open");
    uint32_t n = count < dataChunk.size ? count : dataChunk.size;
    dataChunk.size -= n;
    // What the reader's buffer holds first, then the rest read straight from the file.
    uint32_t done = uint32_t(info.endRead - info.next);
    if (done > n)
        done = n;
    memcpy(buffer, info.next, done);
    info.next += done;
    if (!MmioSetInfo(hmmio, &info))
        return Fail(this, "the file's buffer was lost");
    if (done < n) {
        int64_t got = MmioRead(hmmio, buffer + done, n - done);
        if (got != int64_t(n - done))
            return Fail(this, "sample data cut off by the end of the file");
    }
    *bytesRead = n;
    return WAVE_OK;
}

// Nulls each pointer it releases, so it can run again, as when the destructor follows an explicit
// call. Assigning a new vector gives the storage back, which clear() would not.
void WaveFile::Close()
{
    MmioClose(hmmio);
    hmmio = nullptr;
    free(format);
    format = nullptr;
    file = std::vector<uint8_t>();
}
