// mmio.cpp -- a small buffered file reader that walks RIFF chunks
#include "core/mmio.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

enum { MMIO_BUFFER_SIZE = 8192 };

struct MmioFile {
    std::FILE *file; // unbuffered: the reader keeps its own buffer
    int64_t fileSize;
    int64_t bufferStart; // file offset of buffer[0]
    int64_t bufferLen;   // valid bytes in buffer
    int64_t pos;         // read index into buffer
    uint8_t buffer[MMIO_BUFFER_SIZE];
};

static int64_t Offset(const MmioFile *f)
{
    return f->bufferStart + f->pos;
}

// Reads up to count bytes at a file offset, like pread; -1 on an error.
static int64_t ReadAt(MmioFile *f, void *dst, int64_t count, int64_t at)
{
    if (at > LONG_MAX || std::fseek(f->file, (long)at, SEEK_SET) != 0)
        return -1;
    size_t n = std::fread(dst, 1, (size_t)count, f->file);
    if (n == 0 && std::ferror(f->file))
        return -1;
    return (int64_t)n;
}

// Fills the buffer from the current offset on; false on an I/O error.
static bool Refill(MmioFile *f)
{
    int64_t at = Offset(f);
    f->bufferStart = at;
    f->bufferLen = 0;
    f->pos = 0;
    if (at >= f->fileSize)
        return true;
    int64_t n = ReadAt(f, f->buffer, MMIO_BUFFER_SIZE, at);
    if (n < 0)
        return false;
    f->bufferLen = n;
    return true;
}

HMMIO MmioOpen(const char *path)
{
    // Only regular files are read: a folder has no bytes, and a FIFO would hang the open.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return nullptr;
    std::FILE *file = std::fopen(path, "rb");
    if (!file)
        return nullptr;
    std::setvbuf(file, nullptr, _IONBF, 0);
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    if (size < 0) {
        std::fclose(file);
        return nullptr;
    }
    MmioFile *f = new MmioFile;
    f->file = file;
    f->fileSize = size;
    f->bufferStart = 0;
    f->bufferLen = 0;
    f->pos = 0;
    return f;
}

void MmioClose(HMMIO f)
{
    if (!f)
        return;
    std::fclose(f->file);
    delete f;
}

int64_t MmioFileSize(HMMIO f)
{
    return f->fileSize;
}

int64_t MmioRead(HMMIO f, void *dst, int64_t count)
{
    uint8_t *out = static_cast<uint8_t *>(dst);
    int64_t done = 0;
    while (done < count) {
        if (f->pos >= f->bufferLen && count - done >= MMIO_BUFFER_SIZE) {
            // A long read goes straight into the caller's memory (the music is megabytes).
            int64_t at = Offset(f);
            int64_t n = ReadAt(f, out + done, count - done, at);
            if (n < 0)
                return -1;
            f->bufferStart = at + n;
            f->bufferLen = 0;
            f->pos = 0;
            if (n == 0)
                break;
            done += n;
            continue;
        }
        if (f->pos >= f->bufferLen) {
            if (!Refill(f))
                return -1;
            if (f->bufferLen == 0)
                break;
        }
        int64_t n = f->bufferLen - f->pos;
        if (n > count - done)
            n = count - done;
        memcpy(out + done, f->buffer + f->pos, size_t(n));
        f->pos += n;
        done += n;
    }
    return done;
}

int64_t MmioSeek(HMMIO f, int64_t offset)
{
    if (offset < 0)
        return -1;
    if (offset >= f->bufferStart && offset <= f->bufferStart + f->bufferLen) {
        f->pos = offset - f->bufferStart;
    } else {
        f->bufferStart = offset;
        f->bufferLen = 0;
        f->pos = 0;
    }
    return offset;
}

static uint32_t Le32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

static int64_t ChunkEnd(const MMCKINFO *ck)
{
    return ck->dataOffset + int64_t(ck->size) + (ck->size & 1);
}

bool MmioDescend(HMMIO f, MMCKINFO *ck, const MMCKINFO *parent, uint32_t flags)
{
    const uint32_t RIFF = MakeFourCC('R', 'I', 'F', 'F'), LIST = MakeFourCC('L', 'I', 'S', 'T');
    uint32_t wanted = ck->id;
    int64_t limit = f->fileSize;
    if (parent && ChunkEnd(parent) < limit)
        limit = ChunkEnd(parent);
    for (;;) {
        // Every pass moves on by at least a header and the limit is fixed: the search ends.
        int64_t start = Offset(f);
        if (start + 8 > limit)
            return false;
        uint8_t head[8];
        if (MmioRead(f, head, 8) != 8)
            return false;
        MMCKINFO found = {};
        found.id = Le32(head);
        found.size = Le32(head + 4);
        found.dataOffset = start + 8;
        if (found.id == RIFF || found.id == LIST) {
            uint8_t type[4];
            if (MmioRead(f, type, 4) != 4)
                return false;
            found.formType = Le32(type);
        }
        if (!(flags & MMIO_FINDCHUNK) || found.id == wanted) {
            *ck = found;
            return true;
        }
        if (MmioSeek(f, ChunkEnd(&found)) < 0)
            return false;
    }
}

bool MmioAscend(HMMIO f, const MMCKINFO *ck)
{
    return MmioSeek(f, ChunkEnd(ck)) >= 0;
}

bool MmioGetInfo(HMMIO f, MMIOINFO *info)
{
    info->next = f->buffer + f->pos;
    info->endRead = f->buffer + f->bufferLen;
    return true;
}

bool MmioAdvance(HMMIO f, MMIOINFO *info)
{
    f->pos = info->next - f->buffer;
    if (f->pos < 0 || f->pos > f->bufferLen)
        return false;
    if (!Refill(f))
        return false;
    return MmioGetInfo(f, info);
}

bool MmioSetInfo(HMMIO f, const MMIOINFO *info)
{
    int64_t pos = info->next - f->buffer;
    if (pos < 0 || pos > f->bufferLen)
        return false;
    f->pos = pos;
    return true;
}
