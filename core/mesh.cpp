// mesh.cpp -- mesh subsets and the check of data bound for the device
#include "core/mesh.h"

void BuildSubsets(Mesh *m)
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
    std::vector<int> fill(m->subsetFirst);
    for (uint32_t f = 0; f < faces; f++) {
        uint32_t a = m->attributes[f];
        if (a >= n)
            continue;
        for (int k = 0; k < 3; k++)
            m->drawIndices[fill[a]++] = m->indices[3 * f + k];
    }
}

bool MeshDataValid(const MeshVertex *v, int vertexCount, const uint32_t *indices, int indexCount)
{
    if (vertexCount < 0 || indexCount < 0 || (vertexCount && !v) || (indexCount && !indices))
        return false;
    for (int i = 0; i < indexCount; i++)
        if (indices[i] >= (uint32_t)vertexCount)
            return false;
    return true;
}
