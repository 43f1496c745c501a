// image_fuzz.cpp -- libFuzzer target: hostile bytes through the BMP/PNG decoder and placement
#include "fuzz/image/image_fuzz_one.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ImageFuzzOne(data, size);
    return 0;
}
