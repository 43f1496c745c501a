// image_codecs.h -- the picture formats behind LoadImageMemory and EncodePng
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/image.h"

// Both decode into out (RGBA8, top row first) or fail with the reason in *why. The caller
// has checked the signature; `size` is at most kMaxPictureFileBytes.
bool DecodeBmp(const uint8_t *data, size_t size, Image *out, std::string *why); // bmp.cpp
bool DecodePng(const uint8_t *data, size_t size, Image *out, std::string *why); // png.cpp

// "too large: W x H pixels, at most 2048 x 2048", the reason both give.
std::string TooLargeReason(int64_t width, int64_t height);
