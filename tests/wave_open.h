// wave_open.h -- tests open WAV files as the game does: the file's bytes, then the reader
#pragma once

#include <string>
#include <vector>

#include "core/wave_file.h"
#include "platform/system.h"

// E_FAIL with wf.error set when the file cannot be read.
inline int32_t OpenWaveFile(WaveFile &wf, const std::string &path)
{
    std::vector<uint8_t> bytes;
    static std::string why;
    if (!ReadInputFile(path.c_str(), (size_t)1 << 30, &bytes, &why)) {
        wf.Close();
        wf.error = why.c_str();
        return E_FAIL;
    }
    return wf.Open(std::move(bytes));
}
