// wave_fuzz.cpp -- libFuzzer target: hostile bytes through the WAV reader and the loaders
#include "fuzz/wave/wave_fuzz_one.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    WaveFuzzOne(data, size);
    return 0;
}
