// mesh.h -- triangle meshes read from X files: subsets, materials, ray intersection
//
// One Mesh holds every mesh object of a file, frames' transforms applied, in face
// order. Its vertex and index arrays are already in the probe layout (32-byte
// vertices, 16-bit indices, three per face), so the probes read them directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx.h"
#include "platform/math.h"

struct MeshAccel;  // acceleration structure for IntersectMesh

struct XMaterial {
    Material mat;                 // Diffuse, Specular, Emissive, Power from the file; Ambient zero
    std::string textureFilename;  // as the file gives it; empty when none
};

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;      // 3 per face, face order
    std::vector<uint32_t> attributes;   // material index per face
    uint32_t materialCount = 0;
    std::vector<int> subsetFirst;       // per subset: first index in drawIndices
    std::vector<int> subsetCount;       // per subset: index count
    std::vector<uint32_t> drawIndices;  // faces regrouped by subset for drawing
    MeshBuffers *gpu = nullptr;         // uploaded once by LoadMeshFromX
    MeshAccel *accel = nullptr;

    uint32_t FaceCount() const { return (uint32_t)(indices.size() / 3); }
};

// Reads an X file (text or binary). Null on failure with *error naming the file,
// the line or byte offset and the reason.
Mesh *LoadMeshFromX(const char *path, std::vector<XMaterial> *materials, std::string *error);
// The same from memory; `name` is used in error messages.
Mesh *LoadMeshFromXMemory(const char *data, size_t size, const char *name,
                          std::vector<XMaterial> *materials, std::string *error);
void ReleaseMeshObject(Mesh *m);
void DrawSubset(Mesh *m, uint32_t subset);

// Nearest both-sided hit of a ray in the mesh's own space; distance in multiples
// of |dir|; on equal distances the lower face wins.
bool IntersectMesh(const Mesh *m, Vec3 origin, Vec3 dir, uint32_t *face, float *dist);
// The same by testing every face (the reference the accelerated one must match).
bool IntersectMeshAllFaces(const Mesh *m, Vec3 origin, Vec3 dir, uint32_t *face, float *dist);
