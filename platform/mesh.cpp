// mesh.cpp -- mesh subsets, their upload to the device, drawing and release
#include "platform/mesh.h"

// Groups a mesh's faces by material so that each subset is one index range, uploads the result,
// and later draws and frees it. FinishMesh needs vertices, indices, attributes and materialCount
// in place first. DrawSubset draws nothing for a mesh without GPU buffers.
void FinishMesh(Mesh *m)
{
    // Subset i: the faces with attribute i, in face order, one after another.
    uint32_t n = m->materialCount;
    m->subsetFirst.assign(n, 0);
    m->subsetCount.assign(n, 0);
    uint32_t faces = m->FaceCount();
    for (uint32_t f = 0; f < faces; f++)
        if (m->attributes[f] < n)
            m->subsetCount[m->attributes[f]] += 3;
    int first = 0;
    for (uint32_t s = 0; s < n; s++) {
        m->subsetFirst[s] = first;
        first += m->subsetCount[s];
    }
    m->drawIndices.assign(first, 0);
    // One write cursor per subset. With attributes 1, 0, 1 the counts are 3 and 6, the starts 0
    // and 3, and the faces land in the order 1, 0, 2.
    std::vector<int> fill(m->subsetFirst);
    for (uint32_t f = 0; f < faces; f++) {
        uint32_t a = m->attributes[f];
        // Such a face belongs to no subset and is not drawn, but it stays in indices, so rays can
        // still hit it.
        if (a >= n)
            continue;
        for (int k = 0; k < 3; k++)
            m->drawIndices[fill[a]++] = m->indices[3 * f + k];
    }
    BuildMeshAccel(m);
    if (device && !m->drawIndices.empty())
        m->gpu = device->CreateMeshBuffers(m->vertices.data(), (int)m->vertices.size(),
                                           m->drawIndices.data(), (int)m->drawIndices.size());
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
    if (!m || !m->gpu || subset >= m->materialCount || m->subsetCount[subset] == 0)
        return;
    device->DrawMeshRange(m->gpu, m->subsetFirst[subset], m->subsetCount[subset]);
}
