// image_fuzz_one.cpp -- one input through the picture decoder and the texture placement
#include "fuzz/image/image_fuzz_one.h"

#include "core/image.h"
#include "platform/shared/texture.h"

void ImageFuzzOne(const uint8_t *data, size_t size)
{
    // Reused from input to input: fresh 16 MB buffers at new addresses would each leave
    // AddressSanitizer's shadow of them resident, and the run would end on its memory limit.
    static Image img, out;
    if (!LoadImageMemory(data, size, "input", &img, nullptr))
        return;
    // Sizes and key from the picture itself, so the fuzzer can steer them.
    int side = 1 + img.rgba[0] % 64;
    uint32_t key = (uint32_t)img.rgba[3] << 24 | (uint32_t)img.rgba[0] << 16 |
                   (uint32_t)img.rgba[1] << 8 | img.rgba[2];
    PlaceImage(img, side, 65 - side, FILTER_NONE, key, &out);
    PlaceImage(img, side, 65 - side, FILTER_POINT, key, &out);
    PlaceImage(img, img.width, img.height, FILTER_POINT, 0, &out);
}
