// xfile_fuzz_one.cpp -- one input through the X reader and the ray search, with the checks
//
// A load either gives a sound mesh or an error naming the file; a mesh's accelerated
// search must agree with the loop over all faces. Any breach aborts.
#include "fuzz/xfile/xfile_fuzz_one.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "assets/mesh_file.h"
#include "core/mesh.h"

void XFileFuzzOne(const uint8_t *data, size_t size)
{
    std::vector<XMaterial> mats;
    std::string err;
    Mesh *m = LoadMeshFromXMemory((const char *)data, size, "fuzz.x", &mats, &err);
    if (!m) {
        if (err.rfind("fuzz.x: ", 0) != 0) {
            std::fprintf(stderr, "error without the file name: %s\n", err.c_str());
            std::abort();
        }
        return;
    }
    if (mats.size() != m->materialCount || m->vertices.size() > kMaxMeshVertices)
        std::abort();
    for (uint16_t i : m->indices)
        if (i >= m->vertices.size())
            std::abort();
    // A few rays from the bytes themselves and from fixed places.
    float v[6] = {0.5f, 0.25f, -20.0f, 0.01f, 0.02f, 1.0f};
    if (size >= 24)
        std::memcpy(v, data + size - 24, 24);
    const Vec3 rays[][2] = {{{v[0], v[1], v[2]}, {v[3], v[4], v[5]}},
                            {{0, 0, -50}, {0, 0, 1}},
                            {{0.3f, 20, 0.1f}, {0, -1, 0}},
                            {{-30, 0.5f, 0.5f}, {1, 0.01f, 0}}};
    for (const auto &r : rays) {
        uint32_t fa = 0, fb = 0;
        float ta = 0, tb = 0;
        bool ha = IntersectMesh(m, r[0], r[1], &fa, &ta);
        bool hb = IntersectMeshAllFaces(m, r[0], r[1], &fb, &tb);
        if (ha != hb || (ha && (fa != fb || std::memcmp(&ta, &tb, 4) != 0))) {
            std::fprintf(stderr, "search disagrees with the loop: %d %u %g / %d %u %g\n", ha, fa,
                         ta, hb, fb, tb);
            std::abort();
        }
    }
    ReleaseMeshObject(m);
}
