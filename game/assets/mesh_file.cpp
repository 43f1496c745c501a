// mesh_file.cpp -- X files loaded for the game: subsets, upload to the device, drawing, release
#include "assets/mesh_file.h"

#include "assets/content_cache.h"
#include "platform/gfx.h"
#include "platform/system.h"

// Turns X file data into drawable meshes. Both loaders parse first and pass only a non-null mesh
// to FinishMesh, which derives the subsets and uploads the buffers that DrawSubset later draws by
// range. ReleaseMeshObject undoes this, so a mesh has to be released while `device` still exists
// for its buffers to be freed.
void FinishMesh(Mesh *m, bool search)
{
    BuildSubsets(m);
    if (search)
        BuildMeshAccel(m);
    if (device && !m->drawIndices.empty())
        m->gpu = device->CreateMeshBuffers(m->vertices.data(), (int)m->vertices.size(),
                                           m->drawIndices.data(), (int)m->drawIndices.size());
}

Mesh *LoadMeshFromXMemory(const char *data, size_t size, const char *name,
                          std::vector<XMaterial> *materials, std::string *error)
{
    Mesh *m = ReadMeshFromXMemory(data, size, name, materials, error);
    if (m)
        FinishMesh(m);
    return m;
}

Mesh *ReadMeshFile(const char *path, std::vector<XMaterial> *materials, std::string *error)
{
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadInputFile(path, kMaxXFileBytes, &bytes, &why)) {
        // Emptied so that a caller reusing its vector does not take an earlier file's materials
        // for this one's.
        if (materials)
            materials->clear();
        if (error)
            *error = std::string(path) + ": " + why;
        return nullptr;
    }
    return ReadMeshFromXMemory((const char *)bytes.data(), bytes.size(), path, materials, error);
}

Mesh *LoadMeshFromX(const char *path, std::vector<XMaterial> *materials, std::string *error,
                    bool search)
{
    // A file that failed while read ahead also gives null here, so the second read is what fills
    // *error.
    Mesh *m = TakeCachedMesh(path, materials);
    if (!m)
        m = ReadMeshFile(path, materials, error);
    if (m)
        FinishMesh(m, search);
    return m;
}

void ReleaseMeshObject(Mesh *m)
{
    if (!m)
        return;
    if (m->gpu && device)
        device->ReleaseMeshBuffers(m->gpu);
    FreeMeshAccel(m->accel);
    delete m;
}

void DrawSubset(Mesh *m, uint32_t subset)
{
    // Without a device at load time `gpu` is null and nothing is drawn; the range test must
    // precede the subsetCount lookup.
    if (!m || !m->gpu || subset >= m->materialCount || m->subsetCount[subset] == 0)
        return;
    device->DrawMeshRange(m->gpu, m->subsetFirst[subset], m->subsetCount[subset]);
}
