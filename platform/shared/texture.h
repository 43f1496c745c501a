// texture.h -- what a backend keeps for a texture or a mesh
//
// Only platform code and platform tests include this; the game sees Texture and
// MeshBuffers as opaque handles. The CPU rules for pictures are in core/image.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/image.h"
#include "platform/gfx.h"

struct Texture {
    int width = 0, height = 0;
    Image image;                   // the placed texels, top row first, RGBA8
    unsigned glName = 0;           // the GL backend's texture object
    bool mipmaps = false;          // a full mip chain (MIP_CHAIN)
    bool opaque = false;           // every texel's alpha is 255
    unsigned long long serial = 0; // the GL backend's count of textures made so far
};

struct MeshBuffers {
    std::vector<MeshVertex> vertices; // kept by the headless backend only
    std::vector<uint32_t> indices;
    int vertexCount = 0, indexCount = 0;
    unsigned vao = 0, vbo = 0, ibo = 0; // the GL backend's buffers
};
