// texture.h -- what a backend keeps for a texture or a mesh, and the CPU texture rules
//
// Only platform code and platform tests include this; the game sees Texture and
// MeshBuffers as opaque handles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx.h"

// Largest side we accept for a picture or a texture; anything bigger is a broken file.
constexpr int kMaxTextureSize = 8192;

struct Texture {
    int width = 0, height = 0;
    Image image;          // the placed texels, top row first, RGBA8
    unsigned glName = 0;  // the GL backend's texture object
    bool mipmaps = false; // a full mip chain (MIP_CHAIN)
};

struct MeshBuffers {
    std::vector<MeshVertex> vertices; // kept by the headless backend only
    std::vector<uint32_t> indices;
    int vertexCount = 0, indexCount = 0;
    unsigned vao = 0, vbo = 0, ibo = 0; // the GL backend's buffers
};

// LoadImageFile without the cache: always reads the file.
bool ReadImageFile(const char *path, Image *out, const char **why);
// LoadImageFile on bytes in memory; `why` as there.
bool LoadImageMemory(const uint8_t *data, size_t size, Image *out, const char **why);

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

// Whether vertex and index data can be uploaded: counts not negative, arrays present,
// and no index past the vertices (which would make the GPU read outside the buffer).
bool MeshDataValid(const MeshVertex *v, int vertexCount, const uint32_t *indices, int indexCount);
