// xmesh.h -- triangle meshes built in memory and written as text X files
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct XVert {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
};

struct XMat {
    float r, g, b, a;
    float power;
    float sr, sg, sb;
    float er, eg, eb;
    std::string texture; // "Texture/<name>.png" or empty
};

struct XMeshData {
    std::vector<XVert> verts;
    std::vector<uint32_t> tris;    // three vertex indices per face
    std::vector<uint32_t> faceMat; // material index per face
    std::vector<XMat> mats;
    std::map<std::array<float, 8>, uint32_t> shared; // smooth vertices already made
};

XMat TexturedMat(const std::string &textureName); // white, matte, "Texture/<name>.png"
XMat ColourMat(float r, float g, float b, float shine);
// Index of the material, appending it when the mesh has none equal to it.
uint32_t MatIndex(XMeshData &m, const XMat &mat);

// Adds a flat polygon (3 or 4 corners) facing `outward`; the corners are wound so that
// the face is counter-clockwise seen from that side, which is the side drawn.
void AddFlatPoly(XMeshData &m, const float (*p)[3], const float (*uv)[2], int n,
                 const float outward[3], uint32_t mat);
// Adds a triangle with its own vertex normals, wound counter-clockwise seen from the side
// the normals point to.
void AddSmoothTri(XMeshData &m, const XVert &a, const XVert &b, const XVert &c, uint32_t mat);

// Multiplies every position by s (the maps and the scenery are drawn at scale 8).
void ScaleMesh(XMeshData &m, float s);
// Gives every normal the length s, for a mesh the game draws at a world scaling of s:
// lighting takes normals through the inverse transpose of the world-view matrix, which
// divides them by s, and does not renormalise them.
void ScaleNormals(XMeshData &m, float s);

bool WriteXFile(const std::string &path, const XMeshData &m);
