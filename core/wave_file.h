// wave_file.h -- the RIFF/WAVE reader: the sample format, then the bytes of the "data" chunk
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/mmio.h"

enum : int32_t { WAVE_OK = 0, E_FAIL = int32_t(0x80004005u) };
enum { WAVE_FORMAT_PCM = 1, WAVE_FORMAT_IEEE_FLOAT = 3 };

// The 18-byte format head; the block that holds it goes on with extraSize extra bytes.
#pragma pack(push, 2)
struct WAVEFORMATEX {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18, "the format head is 18 bytes");

struct WaveFile {
    WAVEFORMATEX *format = nullptr; // heap block with the extra bytes after it; owned
    HMMIO hmmio = nullptr;
    MMCKINFO dataChunk = {}; // its size counts the sample bytes not yet handed out
    MMCKINFO riffChunk = {};
    const char *error = nullptr; // why the last call failed, for the loader's warning
    std::vector<uint8_t> file;   // the bytes of the second Open

    WaveFile() = default;
    WaveFile(const WaveFile &) = delete;
    WaveFile &operator=(const WaveFile &) = delete;
    ~WaveFile() { Close(); }

    // The file's bytes, which must outlive the record: positioned at the first sample
    // byte; WAVE_OK or E_FAIL.
    int32_t Open(const uint8_t *data, size_t size);
    // The same on a file's bytes that the record keeps (in `file`) until Close.
    int32_t Open(std::vector<uint8_t> &&bytes);
    int32_t Read(uint32_t count, uint8_t *buffer, uint32_t *bytesRead); // up to count bytes
    void Close();
    int32_t ReadFormat(HMMIO h); // the header step of Open

    const uint8_t *ExtraBytes() const { return reinterpret_cast<const uint8_t *>(format) + 18; }
};
