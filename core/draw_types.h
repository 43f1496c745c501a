// draw_types.h -- colours, materials and mesh vertices: the plain data meshes and the device share
#pragma once

#include <cstdint>

#include "core/math.h"

struct ColorValue {
    float r, g, b, a;
};

struct Material {
    ColorValue Diffuse, Ambient, Specular, Emissive;
    float Power;
};

// Mesh vertex in the probe layout: position, normal, one texture coordinate; 32 bytes.
struct MeshVertex {
    Vec3 pos;
    Vec3 normal;
    float u, v;
};
static_assert(sizeof(MeshVertex) == 32, "mesh vertex is 32 bytes");
