// wave_fuzz_one.h -- one input through the WAV reader and the sound loaders
#pragma once

#include <cstddef>
#include <cstdint>

// Writes the bytes to a scratch file, opens it, reads all its samples in uneven steps,
// and loads it into a plain and a positioned slot on the headless device.
void WaveFuzzOne(const uint8_t *data, size_t size);
