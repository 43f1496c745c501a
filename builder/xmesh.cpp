// xmesh.cpp -- triangle meshes built in memory and written as text X files
#include "builder/xmesh.h"

#include <cmath>
#include <cstdio>

// Collects triangles for one mesh and writes them out as a text X file. A caller gets a material
// index from MatIndex and passes it with the corners to AddFlatPoly or AddSmoothTri, which drop
// slivers, turn triangles to face their normals and append to the XMeshData. Each face adds three
// indices to tris and one entry to faceMat, and WriteXFile relies on the two staying in step.
// Scaling belongs after the last smooth triangle, because the lookup in m.shared keeps the
// unscaled values.
XMat TexturedMat(const std::string &textureName)
{
    XMat m = {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, ""};
    m.texture = "Texture/" + textureName + ".png";
    return m;
}

XMat ColourMat(float r, float g, float b, float shine)
{
    // Opaque, with a fixed specular power of 20; shine fills all three specular channels, so the
    // highlight is grey whatever the base colour.
    XMat m = {r, g, b, 1, 20, shine, shine, shine, 0, 0, 0, ""};
    return m;
}

static bool SameMat(const XMat &a, const XMat &b)
{
    // Exact float comparison: colours built from the same constants match, while nearly equal ones
    // stay separate materials.
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a && a.power == b.power &&
           a.sr == b.sr && a.sg == b.sg && a.sb == b.sb && a.er == b.er && a.eg == b.eg &&
           a.eb == b.eb && a.texture == b.texture;
}

uint32_t MatIndex(XMeshData &m, const XMat &mat)
{
    for (size_t i = 0; i < m.mats.size(); i++)
        if (SameMat(m.mats[i], mat))
            return (uint32_t)i;
    m.mats.push_back(mat);
    return (uint32_t)(m.mats.size() - 1);
}

// The cross product of the first two edges of a visible face points away from the viewer
// in the game's left-handed world, against the outward normal.
static bool WoundForOutside(const XVert &a, const XVert &b, const XVert &c, float nx, float ny,
                            float nz)
{
    // Only the sign matters, so the normal need not be unit length. With a (0,0,0), b (0,1,0), c
    // (1,0,0) and normal (0,0,1) the cross product is (0,0,-1), the dot product is -1, and the
    // order is kept.
    double e1x = b.px - a.px, e1y = b.py - a.py, e1z = b.pz - a.pz;
    double e2x = c.px - a.px, e2y = c.py - a.py, e2z = c.pz - a.pz;
    double cx = e1y * e2z - e1z * e2y, cy = e1z * e2x - e1x * e2z, cz = e1x * e2y - e1y * e2x;
    return cx * nx + cy * ny + cz * nz < 0;
}

static bool Degenerate(const XVert &a, const XVert &b, const XVert &c)
{
    double e1x = b.px - a.px, e1y = b.py - a.py, e1z = b.pz - a.pz;
    double e2x = c.px - a.px, e2y = c.py - a.py, e2z = c.pz - a.pz;
    double cx = e1y * e2z - e1z * e2y, cy = e1z * e2x - e1x * e2z, cz = e1x * e2y - e1y * e2x;
    // The squared cross product is four times the squared area, so the limit is an area of about
    // 5e-8 in unscaled units. Two perpendicular edges of 0.0001 give 1e-16 and are dropped; edges
    // of 0.001 give 1e-12 and stay.
    return cx * cx + cy * cy + cz * cz < 1e-14;
}

// Adds three new vertices without looking in m.shared, and swaps the last two when the winding is
// wrong.
static void PushTri(XMeshData &m, const XVert &a, const XVert &b, const XVert &c, float nx,
                    float ny, float nz, uint32_t mat)
{
    if (Degenerate(a, b, c))
        return;
    uint32_t base = (uint32_t)m.verts.size();
    m.verts.push_back(a);
    if (WoundForOutside(a, b, c, nx, ny, nz)) {
        m.verts.push_back(b);
        m.verts.push_back(c);
    } else {
        m.verts.push_back(c);
        m.verts.push_back(b);
    }
    m.tris.push_back(base);
    m.tris.push_back(base + 1);
    m.tris.push_back(base + 2);
    m.faceMat.push_back(mat);
}

void AddFlatPoly(XMeshData &m, const float (*p)[3], const float (*uv)[2], int n,
                 const float outward[3], uint32_t mat)
{
    // Room for four corners, so n must not exceed 4; fewer than three add nothing.
    XVert v[4];
    for (int i = 0; i < n; i++)
        v[i] = {p[i][0], p[i][1], p[i][2], outward[0], outward[1], outward[2], uv[i][0], uv[i][1]};
    // Quads share their corners between the two triangles.
    if (n == 4 && !Degenerate(v[0], v[1], v[2]) && !Degenerate(v[0], v[2], v[3])) {
        uint32_t base = (uint32_t)m.verts.size();
        // One test decides for both halves, so the quad has to be flat and convex.
        bool keep = WoundForOutside(v[0], v[1], v[2], outward[0], outward[1], outward[2]);
        // Reversing keeps corner 0 first: the order becomes 0, 3, 2, 1, and the same index pattern
        // then still splits the quad along the diagonal 0-2.
        for (int i = 0; i < 4; i++)
            m.verts.push_back(v[keep ? i : (4 - i) % 4]);
        uint32_t order[6] = {0, 1, 2, 0, 2, 3};
        for (uint32_t o : order)
            m.tris.push_back(base + o);
        m.faceMat.push_back(mat);
        m.faceMat.push_back(mat);
        return;
    }
    // Triangles, and quads with a collapsed half, go through here; PushTri leaves out the
    // collapsed half.
    for (int i = 1; i + 1 < n; i++)
        PushTri(m, v[0], v[i], v[i + 1], outward[0], outward[1], outward[2], mat);
}

static uint32_t SharedVert(XMeshData &m, const XVert &v)
{
    // All eight values must be equal for a vertex to be reused, so a differing normal or texture
    // coordinate keeps a crease or seam apart. The material is no part of the key, since it
    // belongs to the face.
    std::array<float, 8> key = {v.px, v.py, v.pz, v.nx, v.ny, v.nz, v.u, v.v};
    auto it = m.shared.find(key);
    if (it != m.shared.end())
        return it->second;
    m.verts.push_back(v);
    uint32_t i = (uint32_t)m.verts.size() - 1;
    m.shared[key] = i;
    return i;
}

void AddSmoothTri(XMeshData &m, const XVert &a, const XVert &b, const XVert &c, uint32_t mat)
{
    // Tested before SharedVert, so a dropped triangle leaves no unused vertices behind.
    if (Degenerate(a, b, c))
        return;
    // The summed corner normals stand for the face's outward side; only the direction counts, so
    // the sum is not divided by three.
    float nx = a.nx + b.nx + c.nx, ny = a.ny + b.ny + c.ny, nz = a.nz + b.nz + c.nz;
    bool keep = WoundForOutside(a, b, c, nx, ny, nz);
    m.tris.push_back(SharedVert(m, a));
    m.tris.push_back(SharedVert(m, keep ? b : c));
    m.tris.push_back(SharedVert(m, keep ? c : b));
    m.faceMat.push_back(mat);
}

void ScaleMesh(XMeshData &m, float s)
{
    for (XVert &v : m.verts) {
        v.px *= s;
        v.py *= s;
        v.pz *= s;
    }
}

void ScaleNormals(XMeshData &m, float s)
{
    for (XVert &v : m.verts) {
        double len = std::sqrt((double)v.nx * v.nx + (double)v.ny * v.ny + (double)v.nz * v.nz);
        // A zero normal has no direction to stretch and would divide by zero. Others are set to
        // the length s, not multiplied by it: (0, 3, 4) with s = 2 becomes (0, 1.2, 1.6).
        if (len == 0)
            continue;
        v.nx = (float)(v.nx * s / len);
        v.ny = (float)(v.ny * s / len);
        v.nz = (float)(v.nz * s / len);
    }
}

// Six decimals keep every map coordinate (multiples of 1/16) exact and the file stable.
static void Num(std::string &out, float f)
{
    char buf[32];
    if (f == 0.0f)
        f = 0.0f; // no "-0.000000"
    std::snprintf(buf, sizeof buf, "%.6f", (double)f);
    // Small negatives such as -0.0000004 are not zero above but still round to "-0.000000", so the
    // text is checked as well.
    if (std::string(buf) == "-0.000000")
        std::snprintf(buf, sizeof buf, "0.000000");
    out += buf;
}

bool WriteXFile(const std::string &path, const XMeshData &m)
{
    std::string s = "xof 0303txt 0032\n\nMesh mesh {\n";
    size_t nv = m.verts.size(), nf = m.tris.size() / 3;
    s += " " + std::to_string(nv) + ";\n";
    for (size_t i = 0; i < nv; i++) {
        s += " ";
        Num(s, m.verts[i].px);
        s += ";";
        Num(s, m.verts[i].py);
        s += ";";
        Num(s, m.verts[i].pz);
        s += i + 1 < nv ? ";,\n" : ";;\n";
    }
    // Kept as a separate string because the normals section repeats the list: each vertex has its
    // own normal at the same index.
    std::string faces = " " + std::to_string(nf) + ";\n";
    for (size_t f = 0; f < nf; f++) {
        faces += " 3;" + std::to_string(m.tris[3 * f]) + "," + std::to_string(m.tris[3 * f + 1]) +
                 "," + std::to_string(m.tris[3 * f + 2]);
        faces += f + 1 < nf ? ";,\n" : ";;\n";
    }
    s += faces;
    s += "\n MeshNormals {\n " + std::to_string(nv) + ";\n";
    for (size_t i = 0; i < nv; i++) {
        s += " ";
        Num(s, m.verts[i].nx);
        s += ";";
        Num(s, m.verts[i].ny);
        s += ";";
        Num(s, m.verts[i].nz);
        s += i + 1 < nv ? ";,\n" : ";;\n";
    }
    s += faces;
    s += " }\n\n MeshTextureCoords {\n " + std::to_string(nv) + ";\n";
    for (size_t i = 0; i < nv; i++) {
        s += " ";
        Num(s, m.verts[i].u);
        s += ";";
        Num(s, m.verts[i].v);
        s += i + 1 < nv ? ";,\n" : ";;\n";
    }
    s += " }\n\n MeshMaterialList {\n " + std::to_string(m.mats.size()) + ";\n " +
         std::to_string(nf) + ";\n";
    for (size_t f = 0; f < nf; f++)
        s += " " + std::to_string(m.faceMat[f]) + (f + 1 < nf ? ",\n" : ";\n");
    for (const XMat &mt : m.mats) {
        s += "\n  Material {\n   ";
        Num(s, mt.r);
        s += ";";
        Num(s, mt.g);
        s += ";";
        Num(s, mt.b);
        s += ";";
        Num(s, mt.a);
        s += ";;\n   ";
        Num(s, mt.power);
        s += ";\n   ";
        Num(s, mt.sr);
        s += ";";
        Num(s, mt.sg);
        s += ";";
        Num(s, mt.sb);
        s += ";;\n   ";
        Num(s, mt.er);
        s += ";";
        Num(s, mt.eg);
        s += ";";
        Num(s, mt.eb);
        s += ";;\n";
        if (!mt.texture.empty())
            s += "   TextureFilename {\n    \"" + mt.texture + "\";\n   }\n";
        s += "  }\n";
    }
    s += " }\n}\n";

    // Binary mode keeps the line ends as they were built on every platform. Opening empties an
    // existing file, so a failed write does not leave the old contents.
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "qm_content: cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = std::fwrite(s.data(), 1, s.size(), f) == s.size();
    // fclose stands first so that it runs even after a short write; buffered data may also fail
    // only at this point.
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "qm_content: error writing %s\n", path.c_str());
    return ok;
}
