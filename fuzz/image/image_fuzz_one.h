// image_fuzz_one.h -- one input through the picture decoder and the texture placement
#pragma once

#include <cstddef>
#include <cstdint>

// Decodes the bytes as a BMP or PNG and, when that works, places the picture into
// textures of a few sizes with both filters and a colour key.
void ImageFuzzOne(const uint8_t *data, size_t size);
