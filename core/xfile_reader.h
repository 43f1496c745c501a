// xfile_reader.h -- the X reader's objects, as read and before they are merged
//
// Private to core/: xfile_reader.cpp reads the objects, xfile_merge.cpp merges their
// meshes into one, and xfile.cpp runs the two on a file.
#pragma once

#include <string>
#include <vector>

#include "core/mesh.h"
#include "core/xfile_lexer.h"

namespace xfile {

// What the objects of a file come to before they are merged.
struct MatRef {
    int pool = -1;    // index into Objects::pool, or -1 for a reference by name
    std::string name; // the referenced name
    uint32_t pos = 0;
};

struct RawMesh {
    uint32_t pos = 0;
    std::vector<Vec3> positions;
    std::vector<uint32_t> faceStart; // faceStart[f] .. faceStart[f + 1] in corners
    std::vector<uint32_t> corners;
    bool hasNormals = false;
    std::vector<Vec3> normals;
    std::vector<uint32_t> normalCorners;
    bool hasUV = false;
    std::vector<float> uv;
    bool hasMaterials = false;
    std::vector<uint32_t> faceMaterial;
    std::vector<MatRef> materials;
    Mat4 transform = MatrixIdentity();
    bool transformed = false;
};

struct PoolMaterial {
    XMaterial m;
    std::string name;
    bool topLevel = false;
};

// Everything a file holds that the game uses.
struct Objects {
    std::vector<RawMesh> meshes;
    std::vector<PoolMaterial> pool;
};

// Reads the objects after the file's header; a fault leaves lx.failed set.
void ReadObjects(Lexer &lx, Objects *out);
// One mesh of every mesh object, frames' transforms applied, in face order, with the
// materials resolved; a fault leaves lx.failed set.
void Merge(Lexer &lx, const Objects &objs, Mesh *out, std::vector<XMaterial> *materials);

} // namespace xfile
