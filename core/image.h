// image.h -- pictures: BMP and PNG decoding, texture placement, mip chains, PNG encoding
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

// Largest side of a picture or a texture. The game draws at 640 x 480 and its largest
// picture is 1024 x 1024; a 2048 x 2048 picture decodes to 16 MB (21 MB with its mip
// chain), so even a few of them stay within the game's memory.
constexpr int kMaxTextureSize = 2048;
// Largest picture file: one at the size limit stored without compression fits.
constexpr size_t kMaxPictureFileBytes = (size_t)32 << 20;

// Texture filters for placing a picture. MIP_CHAIN may be or-ed in: the texture gets a
// full mip chain sampled trilinearly (what the plain file loader makes).
enum { FILTER_NONE = 1, FILTER_POINT = 2, MIP_CHAIN = 0x100 };

// Decodes a BMP or PNG file's bytes into RGBA8. False, with "name: reason" in *error (when
// given) when it cannot, such as "too large: 4096 x 4096 pixels, at most 2048 x 2048"; a
// picture that needs more memory than there is fails with "out of memory".
bool LoadImageMemory(const uint8_t *data, size_t size, const char *name, Image *out,
                     std::string *error);

// Places img into a width x height texture: FILTER_NONE puts it top-left without
// scaling (the rest transparent black, a larger picture cut), FILTER_POINT scales it
// to fit. Every texel equal to colorKey (ARGB; 0 for none) becomes transparent black.
// False when the size is out of range.
bool PlaceImage(const Image &img, int width, int height, int filter, uint32_t colorKey, Image *out);

// Whether PlaceImage would give img unchanged: its own size, no scaling, no key.
bool PlacingIsCopy(const Image &img, int width, int height, int filter, uint32_t colorKey);

// The picture a width x height texture holds: img itself when placing leaves it as it
// is, else the placed picture in *copy, when a mip chain made ahead for img no longer
// fits and *mips is set to null. Null when placing fails.
const Image *PlacedPicture(const Image &img, int width, int height, int filter, uint32_t colorKey,
                           Image *copy, const std::vector<Image> **mips);

// Every texel's alpha is 255 (an empty picture is not opaque).
bool ImageOpaque(const Image &img);

// Levels 1 .. n of img's mip chain (down to 1 x 1), each texel the rounded mean of the
// 2 x 2 texels above it (an odd edge repeats its last row or column).
void BuildMipChain(const Image &img, std::vector<Image> *levels);

// The bytes of img as a PNG file. False when the picture is empty or memory runs out.
bool EncodePng(const Image &img, std::vector<uint8_t> *out);
