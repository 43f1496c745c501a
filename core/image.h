// image.h -- pictures: BMP and PNG decoding, texture placement, mip chains, PNG screenshots
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A picture decoded into RGBA8, top row first (used for screenshots and texture loads).
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Largest side we accept for a picture or a texture; anything bigger is a broken file.
constexpr int kMaxTextureSize = 8192;

// Texture filters for placing a picture. MIP_CHAIN may be or-ed in: the texture gets a
// full mip chain sampled trilinearly (what the plain file loader makes).
enum { FILTER_NONE = 1, FILTER_POINT = 2, MIP_CHAIN = 0x100 };

// Reads a BMP or PNG file into RGBA8. False, with "path: reason" in *error (when given),
// when it cannot.
bool ReadImageFile(const char *path, Image *out, std::string *error);
// The same on bytes in memory; `name` stands for the file in the error.
bool LoadImageMemory(const uint8_t *data, size_t size, const char *name, Image *out,
                     std::string *error);

// Places img into a width x height texture: FILTER_NONE puts it top-left without
// scaling (the rest transparent black, a larger picture cut), FILTER_POINT scales it
// to fit. Every texel equal to colorKey (ARGB; 0 for none) becomes transparent black.
// False when the size is out of range.
bool PlaceImage(const Image &img, int width, int height, int filter, uint32_t colorKey, Image *out);

// Whether PlaceImage would give img unchanged: its own size, no scaling, no key.
bool PlacingIsCopy(const Image &img, int width, int height, int filter, uint32_t colorKey);

// Levels 1 .. n of img's mip chain (down to 1 x 1), each texel the rounded mean of the
// 2 x 2 texels above it (an odd edge repeats its last row or column).
void BuildMipChain(const Image &img, std::vector<Image> *levels);

// Writes img as a PNG file. False when the file cannot be written.
bool WritePngFile(const char *path, const Image &img);
