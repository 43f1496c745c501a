// xwrite.h -- X files written by the tests: one mesh as text or binary, and a labyrinth
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/math.h"

struct XDescMaterial {
    float diffuse[4];
    float power;
    float specular[3];
    float emissive[3];
    std::string texture; // empty: no TextureFilename
};

// One Mesh object; empty normals / uv / materials leave their child object out.
struct XDesc {
    std::vector<Vec3> positions;
    std::vector<std::vector<uint32_t>> faces;
    std::vector<Vec3> normals;
    std::vector<std::vector<uint32_t>> normalFaces;
    std::vector<float> uv; // two per position
    std::vector<uint32_t> faceMaterials;
    std::vector<XDescMaterial> materials;
};

// Numbers as %.9g (exact) unless another format is given (exporters write %f).
std::string XText(const XDesc &d, const char *number = "%.9g");
std::string XBinary(const XDesc &d, bool doubles);

// A maze of `cells` x `cells` rooms with box walls, floor tiles and a ramp per row:
// quads with per-corner normals and two materials, axis-aligned walls.
XDesc Labyrinth(int cells, uint32_t seed);
