// mmio.cpp -- a small reader that walks RIFF chunks, over a file's bytes in memory
#include "core/mmio.h"

#include <cstring>

struct MmioFile {
    const uint8_t *data;
    int64_t size;
    int64_t pos; // read offset; the I/O buffer is the whole file
};

HMMIO MmioOpenMemory(const uint8_t *data, int64_t size)
{
    if (!data && size)
        return nullptr;
    return new MmioFile{data, size < 0 ? 0 : size, 0};
}

void MmioClose(HMMIO f)
{
    delete f;
}

int64_t MmioFileSize(HMMIO f)
{
    return f->size;
}

int64_t MmioRead(HMMIO f, void *dst, int64_t count)
{
    if (count < 0)
        return -1;
    int64_t n = f->pos < f->size ? f->size - f->pos : 0;
    if (n > count)
        n = count;
    if (n > 0)
        std::memcpy(dst, f->data + f->pos, (size_t)n);
    f->pos += n;
    return n;
}

int64_t MmioSeek(HMMIO f, int64_t offset)
{
    if (offset < 0)
        return -1;
    f->pos = offset; // past the end: reads then give nothing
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
    int64_t limit = f->size;
    if (parent && ChunkEnd(parent) < limit)
        limit = ChunkEnd(parent);
    for (;;) {
        // Every pass moves on by at least a header and the limit is fixed: the search ends.
        int64_t start = f->pos;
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
    int64_t at = f->pos < f->size ? f->pos : f->size;
    info->next = const_cast<uint8_t *>(f->data) + at;
    info->endRead = const_cast<uint8_t *>(f->data) + f->size;
    return true;
}

bool MmioAdvance(HMMIO f, MMIOINFO *info)
{
    // The buffer already holds the rest of the file: what follows its end is the end.
    if (!MmioSetInfo(f, info))
        return false;
    return MmioGetInfo(f, info);
}

bool MmioSetInfo(HMMIO f, const MMIOINFO *info)
{
    int64_t pos = info->next - f->data;
    if (pos < 0 || pos > f->size)
        return false;
    f->pos = pos;
    return true;
}
