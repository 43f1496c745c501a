// mesh.h -- triangle meshes read from X files: subsets, materials, ray intersection
//
// One Mesh holds every mesh object of a file, frames' transforms applied, in face
// order. Its vertex and index arrays are already in the probe layout (32-byte
// vertices, 16-bit indices, three per face), so the probes read them directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/draw_types.h"
#include "core/math.h"

struct MeshAccel;   // acceleration structure for IntersectMesh
struct MeshBuffers; // the device's copy of the vertices and indices (platform/gfx.h)

struct XMaterial {
    Material mat;                // Diffuse, Specular, Emissive, Power from the file; Ambient zero
    std::string textureFilename; // as the file gives it; empty when none
};

// Attribute of a face whose mesh object had no material list: in no subset, never drawn.
constexpr uint32_t kNoMaterial = 0xffffffffu;
// Limits of one X file, all its meshes together. 16-bit indices: a mesh with more
// vertices cannot be drawn. A closed surface has about two triangles per vertex, and the
// game draws a subset per material (its meshes have one to four). An X file at these
// limits is a few megabytes of text; 16 MB leaves room for exporters' comments and spacing.
constexpr uint32_t kMaxMeshVertices = 65535;
constexpr uint32_t kMaxMeshTriangles = 16384;
constexpr uint32_t kMaxMeshMaterials = 256;
constexpr size_t kMaxXFileBytes = (size_t)16 << 20;

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;    // 3 per face, face order
    std::vector<uint32_t> attributes; // material index per face (or kNoMaterial)
    uint32_t materialCount = 0;
    std::vector<int> subsetFirst;      // per subset: first index in drawIndices
    std::vector<int> subsetCount;      // per subset: index count
    std::vector<uint32_t> drawIndices; // faces regrouped by subset for drawing
    MeshBuffers *gpu = nullptr;        // uploaded once by the game's loader
    MeshAccel *accel = nullptr;

    uint32_t FaceCount() const { return (uint32_t)(indices.size() / 3); }
};

// Reads an X file's bytes (text or binary): the file's vertices, indices, attributes and
// materials, with no subsets or structure yet. Null on failure with *error naming the
// file (`name`), the line or byte offset and the reason. `materials` gets one entry per
// subset. Memory running out is a failure too ("out of memory").
Mesh *ReadMeshFromXMemory(const char *data, size_t size, const char *name,
                          std::vector<XMaterial> *materials, std::string *error);
// Given vertices, indices, attributes and materialCount: the subsets for drawing.
void BuildSubsets(Mesh *m);
void BuildMeshAccel(Mesh *m);     // (re)builds m->accel
void FreeMeshAccel(MeshAccel *a); // without one, IntersectMesh tests every face

// Whether vertex and index data can be uploaded: counts not negative, arrays present,
// and no index past the vertices (which would make the GPU read outside the buffer).
bool MeshDataValid(const MeshVertex *v, int vertexCount, const uint32_t *indices, int indexCount);

// Nearest both-sided hit of a ray in the mesh's own space (Moller-Trumbore: u, v >= 0,
// u + v <= 1, t >= 0); distance in multiples of |dir|; on equal distances the lower
// face wins. A "hit" whose point lies off its triangle's box (a ray almost in the
// triangle's plane, where rounding rules) is no hit. Backed by a grid walk, or a tree
// for crowded meshes; both give the loop's answer bit for bit. edge1 and edge2, when
// given, get the hit face's p1 - p0 and p2 - p0 (its normal without fetching it again).
bool IntersectMesh(const Mesh *m, Vec3 origin, Vec3 dir, uint32_t *face, float *dist,
                   Vec3 *edge1 = nullptr, Vec3 *edge2 = nullptr);
// The same by testing every face (the reference the accelerated one must match).
bool IntersectMeshAllFaces(const Mesh *m, Vec3 origin, Vec3 dir, uint32_t *face, float *dist,
                           Vec3 *edge1 = nullptr, Vec3 *edge2 = nullptr);
