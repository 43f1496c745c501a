// xfile_merge.cpp -- the X reader's meshes merged into one, frames applied, materials resolved
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/xfile_reader.h"

namespace xfile {

namespace {

// Turns the raw meshes into one vertex, index and attribute list. Each mesh first gets a block
// with one vertex per position, moved by its transform, then its materials are appended to a
// shared list, and last its faces are fanned into triangles. Where corners of one position use
// different normals, copies are added behind the block. Errors are recorded in the lexer and end
// the work early, leaving the output partly filled, so the caller has to look at lx.failed before
// using it.
constexpr float kMaxCoordinate = 1e15f;

// The material a face list refers to: its own, or the top-level one of that name first.
const XMaterial &Resolve(Lexer &lx, const Objects &objs, const MatRef &r)
{
    // Static, because the function returns a reference that must outlive the call.
    static const XMaterial none = {};
    if (r.pool >= 0)
        return objs.pool[r.pool].m;
    // The pool also holds materials written inside mesh lists, so a top-level one wins even if an
    // inline one of the same name came earlier. Among equals the first in the pool is taken.
    for (const PoolMaterial &pm : objs.pool)
        if (pm.topLevel && pm.name == r.name)
            return pm.m;
    for (const PoolMaterial &pm : objs.pool)
        if (pm.name == r.name)
            return pm.m;
    lx.Fail(r.pos, "no material named '%s'", r.name.c_str());
    return none;
}

// The inverse transpose moves normals right under any frame matrix.
Vec3 MoveNormal(Vec3 n, const Mat4 &m, const Mat4 &inv, bool invertible)
{
    Vec3 r;
    // With x scaled by 2, inv._11 is 0.5, so the normal (1, 1, 0) becomes (0.5, 1, 0) before it is
    // brought back to unit length.
    if (invertible) {
        r.x = n.x * inv._11 + n.y * inv._12 + n.z * inv._13;
        r.y = n.x * inv._21 + n.y * inv._22 + n.z * inv._23;
        r.z = n.x * inv._31 + n.y * inv._32 + n.z * inv._33;
    } else {
        r = Vec3TransformNormal(n, m);
    }
    return Vec3Normalize(r);
}

} // namespace

// Does not check corner, normal or material indices again; it relies on the reader having refused
// those out of range.
void Merge(Lexer &lx, const Objects &objs, Mesh *out, std::vector<XMaterial> *materials)
{
    std::vector<XMaterial> mats;
    std::unordered_map<uint64_t, uint32_t> extra; // (position, normal) -> vertex
    std::vector<int64_t> firstNormal;
    size_t nv = 0, nt = 0;
    for (const RawMesh &rm : objs.meshes) {
        nv += rm.positions.size();
        nt += rm.corners.size(); // at least the triangle count
    }
    out->vertices.reserve(std::min(nv, (size_t)kMaxMeshVertices));
    out->indices.reserve(3 * nt);
    out->attributes.reserve(nt);
    for (const RawMesh &rm : objs.meshes) {
        uint32_t base = (uint32_t)out->vertices.size();
        uint32_t nv = (uint32_t)rm.positions.size();
        // The base includes copies made for earlier meshes, so this can fail although the reader's
        // total of positions was within the limit.
        if ((uint64_t)base + nv > kMaxMeshVertices) {
            lx.Fail(rm.pos, "more than %u vertices; the mesh does not fit 16-bit indices",
                    kMaxMeshVertices);
            return;
        }
        Mat4 inv;
        // inv is filled only for a transformed mesh, and MoveNormal reads it only when invertible
        // is true.
        bool invertible = rm.transformed && MatrixInverse(&inv, rm.transform);
        for (uint32_t i = 0; i < nv; i++) {
            MeshVertex v = {};
            v.pos = rm.transformed ? Vec3TransformCoord(rm.positions[i], rm.transform)
                                   : rm.positions[i];
            // Keeps the search's arithmetic finite; no game mesh comes near it.
            if (!(std::fabs(v.pos.x) <= kMaxCoordinate && std::fabs(v.pos.y) <= kMaxCoordinate &&
                  std::fabs(v.pos.z) <= kMaxCoordinate)) {
                // The test is a negated <= because comparisons with NaN are false, which brings
                // NaN here too.
                lx.Fail(rm.pos, "vertex %u lies out of range (beyond %g, or not a number)", i,
                        (double)kMaxCoordinate);
                return;
            }
            if (rm.hasUV) {
                v.u = rm.uv[2 * i];
                v.v = rm.uv[2 * i + 1];
            }
            out->vertices.push_back(v);
        }
        // Face materials count from 0 within their mesh. After a mesh with 2 materials, the next
        // mesh's material 1 becomes attribute 3.
        uint32_t matBase = (uint32_t)mats.size();
        if (rm.hasMaterials)
            for (const MatRef &r : rm.materials)
                mats.push_back(Resolve(lx, objs, r));
        // Resolve reports an unknown name through the lexer alone, so the flag is tested once
        // after the loop.
        if (lx.failed)
            return;
        // Keys hold position numbers local to the mesh, so entries left from the previous one
        // would match wrongly.
        extra.clear();
        // -1 marks a position without a normal yet; 64-bit entries keep it apart from every 32-bit
        // normal index.
        firstNormal.assign(nv, -1);
        uint32_t faces = (uint32_t)rm.faceStart.size() - 1;
        uint32_t corner[3];
        for (uint32_t f = 0; f < faces; f++) {
            uint32_t s = rm.faceStart[f], k = rm.faceStart[f + 1] - s;
            uint32_t attr = rm.hasMaterials ? matBase + rm.faceMaterial[f] : kNoMaterial;
            for (uint32_t j = 0; j < k; j++) {
                // A vertex per distinct (position, normal) a corner uses.
                uint32_t pi = rm.corners[s + j], vi = base + pi;
                if (rm.hasNormals) {
                    uint32_t ni = rm.normalCorners[s + j];
                    // The first normal goes into the block's own vertex, without a map lookup. A
                    // cube with 8 positions and 3 face normals at each keeps 8 vertices and adds
                    // 16 copies, 24 in all.
                    if (firstNormal[pi] < 0) {
                        firstNormal[pi] = ni;
                        Vec3 n = rm.normals[ni];
                        out->vertices[vi].normal =
                            rm.transformed ? MoveNormal(n, rm.transform, inv, invertible) : n;
                    } else if (firstNormal[pi] != ni) {
                        uint64_t key = (uint64_t)pi << 32 | ni;
                        auto it = extra.find(key);
                        if (it != extra.end()) {
                            vi = it->second;
                        } else {
                            if (out->vertices.size() >= kMaxMeshVertices) {
                                lx.Fail(rm.pos,
                                        "more than %u vertices; the mesh does not fit "
                                        "16-bit indices",
                                        kMaxMeshVertices);
                                return;
                            }
                            // Copied by value to carry over position and texture coordinates; the
                            // push_back below may move the array.
                            MeshVertex v = out->vertices[base + pi];
                            Vec3 n = rm.normals[ni];
                            v.normal =
                                rm.transformed ? MoveNormal(n, rm.transform, inv, invertible) : n;
                            vi = (uint32_t)out->vertices.size();
                            out->vertices.push_back(v);
                            extra.emplace(key, vi);
                        }
                    }
                }
                // Fan the polygon: (0, 1, 2), (0, 2, 3), ...
                if (j == 0) {
                    corner[0] = vi;
                } else if (j == 1) {
                    corner[1] = vi;
                } else {
                    out->indices.push_back((uint16_t)corner[0]);
                    out->indices.push_back((uint16_t)corner[1]);
                    out->indices.push_back((uint16_t)vi);
                    out->attributes.push_back(attr);
                    corner[1] = vi;
                }
            }
        }
    }
    out->materialCount = (uint32_t)mats.size();
    if (materials)
        *materials = std::move(mats);
}

} // namespace xfile
