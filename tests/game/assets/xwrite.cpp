// xwrite.cpp -- the tests' X writers: text, binary tokens, and a generated labyrinth
#include "xwrite.h"

#include <cstdio>
#include <cstring>

namespace {

// Turns an XDesc into the bytes of an X file, as text or as binary tokens, and generates a maze to
// feed them. XText prints numbers through Add and places the separators itself; XBinary appends
// tokens to one Bin, with FaceInts and Flat turning nested lists into flat ones. Both writers put
// out the same mesh data in the same order and leave out the normal, texture coordinate and
// material blocks when their lists are empty. Labyrinth fills all of them, one quad at a time.
void Add(std::string &s, const char *fmt, double a)
{
    char b[64];
    std::snprintf(b, sizeof b, fmt, a);
    s += b;
}

// Binary tokens, little-endian.
struct Bin {
    std::string s;
    // Has no default, so it must be set before the first Floats call, and it must agree with the
    // float size named in the header.
    bool doubles;
    void W16(uint16_t v) { s.append((const char *)&v, 2); }
    void W32(uint32_t v) { s.append((const char *)&v, 4); }
    void Tok(uint16_t t) { W16(t); }
    // The length is in bytes and no terminating zero is written.
    void Name(const std::string &n)
    {
        W16(1);
        W32((uint32_t)n.size());
        s += n;
    }
    void Str(const std::string &n)
    {
        W16(2);
        W32((uint32_t)n.size());
        s += n;
        W16(20);
    }
    void Ints(const std::vector<uint32_t> &v)
    {
        W16(6);
        W32((uint32_t)v.size());
        for (uint32_t x : v)
            W32(x);
    }
    // The count is the number of values, not bytes, and stays the same for both float sizes.
    void Floats(const std::vector<float> &v)
    {
        W16(7);
        W32((uint32_t)v.size());
        for (float f : v) {
            if (doubles) {
                double d = f;
                s.append((const char *)&d, 8);
            } else {
                s.append((const char *)&f, 4);
            }
        }
    }
    void Open(const char *ident)
    {
        Name(ident);
        Tok(10);
    }
    void Close() { Tok(11); }
};

// Lays out the faces as the format reads them: the face count, then each face's corner count and
// indices. One triangle 0,1,2 with count 1 becomes 1, 3, 0, 1, 2.
std::vector<uint32_t> FaceInts(uint32_t count, const std::vector<std::vector<uint32_t>> &faces)
{
    std::vector<uint32_t> v{count};
    for (const auto &f : faces) {
        v.push_back((uint32_t)f.size());
        v.insert(v.end(), f.begin(), f.end());
    }
    return v;
}

std::vector<float> Flat(const std::vector<Vec3> &p)
{
    std::vector<float> v;
    for (Vec3 q : p) {
        v.push_back(q.x);
        v.push_back(q.y);
        v.push_back(q.z);
    }
    return v;
}

} // namespace

std::string XText(const XDesc &d, const char *number)
{
    // The four formats differ only in leading spaces. The caller's number must be a printf format
    // for one double, since Add passes exactly that.
    std::string n1 = std::string(" ") + number + ";", n2 = std::string(number) + ";",
                n3 = std::string("  ") + number + ";", n4 = std::string("   ") + number + ";";
    std::string s = "xof 0303txt 0032\n// written by the mesh tests\n";
    s += "template Vector {\n <3D82AB5E-62DA-11cf-AB39-0020AF71E433>\n FLOAT x;\n FLOAT y;\n"
         " FLOAT z;\n}\n\nMesh labyrinth {\n";
    Add(s, " %.0f;\n", (double)d.positions.size());
    for (size_t i = 0; i < d.positions.size(); i++) {
        Add(s, n1.c_str(), d.positions[i].x);
        Add(s, n2.c_str(), d.positions[i].y);
        Add(s, n2.c_str(), d.positions[i].z);
        // The semicolon after each number is already there, so a vertex ends in ";," and the last
        // one in ";;", which closes the list.
        s += i + 1 < d.positions.size() ? ",\n" : ";\n";
    }
    auto faces = [&](const std::vector<std::vector<uint32_t>> &fs) {
        Add(s, " %.0f;\n", (double)fs.size());
        for (size_t i = 0; i < fs.size(); i++) {
            Add(s, " %.0f;", (double)fs[i].size());
            for (size_t j = 0; j < fs[i].size(); j++) {
                Add(s, "%.0f", fs[i][j]);
                s += j + 1 < fs[i].size() ? "," : ";";
            }
            s += i + 1 < fs.size() ? ",\n" : ";\n";
        }
    };
    faces(d.faces);
    if (!d.normals.empty()) {
        s += " MeshNormals {\n";
        Add(s, "  %.0f;\n", (double)d.normals.size());
        for (size_t i = 0; i < d.normals.size(); i++) {
            Add(s, n3.c_str(), d.normals[i].x);
            Add(s, n2.c_str(), d.normals[i].y);
            Add(s, n2.c_str(), d.normals[i].z);
            s += i + 1 < d.normals.size() ? ",\n" : ";\n";
        }
        faces(d.normalFaces);
        s += " }\n";
    }
    // Holds u and v in turn, so its length must be even: the loop reads i + 1 for each i.
    if (!d.uv.empty()) {
        s += " MeshTextureCoords {\n";
        Add(s, "  %.0f;\n", (double)(d.uv.size() / 2));
        for (size_t i = 0; i < d.uv.size(); i += 2) {
            Add(s, n3.c_str(), d.uv[i]);
            Add(s, n2.c_str(), d.uv[i + 1]);
            s += i + 2 < d.uv.size() ? ",\n" : ";\n";
        }
        s += " }\n";
    }
    if (!d.materials.empty()) {
        s += " MeshMaterialList {\n";
        Add(s, "  %.0f;\n", (double)d.materials.size());
        Add(s, "  %.0f;\n", (double)d.faceMaterials.size());
        for (size_t i = 0; i < d.faceMaterials.size(); i++) {
            Add(s, "  %.0f", d.faceMaterials[i]);
            s += i + 1 < d.faceMaterials.size() ? ",\n" : ";\n";
        }
        for (const XDescMaterial &m : d.materials) {
            s += "  Material {\n";
            for (int k = 0; k < 4; k++)
                Add(s, k ? n2.c_str() : n4.c_str(), m.diffuse[k]);
            s += ";\n";
            Add(s, n4.c_str(), m.power);
            s += "\n";
            for (int k = 0; k < 3; k++)
                Add(s, k ? n2.c_str() : n4.c_str(), m.specular[k]);
            s += ";\n";
            for (int k = 0; k < 3; k++)
                Add(s, k ? n2.c_str() : n4.c_str(), m.emissive[k]);
            s += ";\n";
            if (!m.texture.empty())
                s += "   TextureFilename { \"" + m.texture + "\"; }\n";
            s += "  }\n";
        }
        s += " }\n";
    }
    s += "}\n";
    return s;
}

std::string XBinary(const XDesc &d, bool doubles)
{
    Bin b;
    b.doubles = doubles;
    // Exactly 16 bytes with no newline after them, because the first token starts at offset 16.
    b.s = doubles ? "xof 0303bin 0064" : "xof 0303bin 0032";
    // A template in binary tokens: name, '{', GUID, members with type words, '}'.
    b.Tok(31);
    b.Name("Vector");
    b.Tok(10);
    b.Tok(5);
    b.s.append(16, '\x5e');
    for (const char *m : {"x", "y", "z"}) {
        b.Tok(42);
        b.Name(m);
        b.Tok(20);
    }
    b.Tok(11);
    // Open writes a single name, so the mesh, which has a type name and a name of its own, is
    // opened by hand.
    b.Name("Mesh");
    b.Name("labyrinth");
    b.Tok(10);
    // The vertex count in an integer token of its own, the faces with their count in one list.
    b.Tok(3);
    b.W32((uint32_t)d.positions.size());
    b.Floats(Flat(d.positions));
    b.Ints(FaceInts((uint32_t)d.faces.size(), d.faces));
    if (!d.normals.empty()) {
        b.Open("MeshNormals");
        b.Ints({(uint32_t)d.normals.size()});
        b.Floats(Flat(d.normals));
        b.Ints(FaceInts((uint32_t)d.normalFaces.size(), d.normalFaces));
        b.Close();
    }
    if (!d.uv.empty()) {
        b.Open("MeshTextureCoords");
        b.Ints({(uint32_t)(d.uv.size() / 2)});
        b.Floats(d.uv);
        b.Close();
    }
    if (!d.materials.empty()) {
        b.Open("MeshMaterialList");
        // Both counts and the face entries share one list: two materials with faces 1 and 0 give
        // 2, 2, 1, 0.
        std::vector<uint32_t> v{(uint32_t)d.materials.size(), (uint32_t)d.faceMaterials.size()};
        v.insert(v.end(), d.faceMaterials.begin(), d.faceMaterials.end());
        b.Ints(v);
        for (const XDescMaterial &m : d.materials) {
            b.Open("Material");
            b.Floats({m.diffuse[0], m.diffuse[1], m.diffuse[2], m.diffuse[3], m.power});
            b.Floats({m.specular[0], m.specular[1], m.specular[2]});
            b.Floats({m.emissive[0], m.emissive[1], m.emissive[2]});
            if (!m.texture.empty()) {
                b.Open("TextureFilename");
                b.Str(m.texture);
                b.Close();
            }
            b.Close();
        }
        b.Close();
    }
    b.Close();
    return b.s;
}

// Builds a maze of cells x cells squares; cells must be at least 1, because cell 0 is marked as
// the start. The same arguments give the same mesh. For 3 cells, 8 of the 12 inner walls are
// opened, leaving 4 plus 12 outer ones: 16 boxes of 5 quads and 9 floors, 89 faces.
XDesc Labyrinth(int cells, uint32_t seed)
{
    // The + 1 lets seed 0 start from 1; the shifts below could never leave a state of 0.
    uint32_t rng = seed * 2654435761u + 1;
    auto rand = [&]() {
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        return rng;
    };
    // Randomised depth-first maze: open[c][0] east wall removed, open[c][1] north.
    int n = cells;
    std::vector<int> seen(n * n, 0), stack{0};
    std::vector<int> openE(n * n, 0), openN(n * n, 0);
    // Cells are marked when pushed, so each is entered once and opens one wall. That leaves one
    // path between any two cells.
    seen[0] = 1;
    while (!stack.empty()) {
        int c = stack.back(), x = c % n, z = c / n;
        int opts[4], k = 0;
        // The column test comes first and keeps c + 1 from running into the next row, or past the
        // end of the array at the last cell.
        if (x + 1 < n && !seen[c + 1])
            opts[k++] = 0;
        if (x > 0 && !seen[c - 1])
            opts[k++] = 1;
        if (z + 1 < n && !seen[c + n])
            opts[k++] = 2;
        if (z > 0 && !seen[c - n])
            opts[k++] = 3;
        // A dead end steps back to the cell it was reached from; the maze is finished when the
        // start cell is popped too.
        if (k == 0) {
            stack.pop_back();
            continue;
        }
        int o = opts[rand() % k], next = o == 0 ? c + 1 : o == 1 ? c - 1 : o == 2 ? c + n : c - n;
        // A wall is stored with the cell to its west or south, so a move west or south marks the
        // neighbour's entry, not the one of c.
        if (o == 0)
            openE[c] = 1;
        else if (o == 1)
            openE[c - 1] = 1;
        else if (o == 2)
            openN[c] = 1;
        else
            openN[c - n] = 1;
        seen[next] = 1;
        stack.push_back(next);
    }

    XDesc d;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    d.normals.assign(normals, normals + 6);
    d.materials.push_back(
        {{0.6f, 0.5f, 0.4f, 1}, 5, {0.1f, 0.1f, 0.1f}, {0, 0, 0}, "Texture/floor.bmp"});
    d.materials.push_back({{0.8f, 0.8f, 0.7f, 0.5f}, 0, {0, 0, 0}, {0.2f, 0, 0}, ""});
    // Each quad gets four positions of its own, even where quads touch, and adds to the position,
    // coordinate, face, normal and material lists together so that they stay in step.
    auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 e, uint32_t normal, uint32_t mat) {
        uint32_t base = (uint32_t)d.positions.size();
        for (Vec3 p : {a, b, c, e}) {
            d.positions.push_back(p);
            d.uv.push_back(p.x * 0.1f);
            d.uv.push_back(p.z * 0.1f);
        }
        d.faces.push_back({base, base + 1, base + 2, base + 3});
        d.normalFaces.push_back({normal, normal, normal, normal});
        d.faceMaterials.push_back(mat);
    };
    // A box from (x0, y0, z0) to (x1, y1, z1): four sides and a top.
    auto box = [&](float x0, float y0, float z0, float x1, float y1, float z1) {
        quad({x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, 5, 1);
        quad({x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}, 4, 1);
        quad({x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}, 1, 1);
        quad({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, 0, 1);
        quad({x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, 2, 1);
    };
    // Cell size, wall height and half the wall thickness: the east wall of the first cell runs
    // from x = 9 to x = 11.
    const float s = 10, h = 6, t = 1;
    for (int z = 0; z < n; z++)
        for (int x = 0; x < n; x++) {
            float fx = x * s, fz = z * s;
            int c = z * n + x;
            // With 3 cells this is just the middle one. The ramp climbs 2 over a length of 10 but
            // keeps normal 2, straight up.
            if (x == n / 2 && z % 3 == 1) {
                // A ramp: a floor that leans, so not every hit is a wall or flat.
                quad({fx, 0, fz}, {fx, 2, fz + s}, {fx + s, 2, fz + s}, {fx + s, 0, fz}, 2, 0);
            } else {
                quad({fx, 0, fz}, {fx, 0, fz + s}, {fx + s, 0, fz + s}, {fx + s, 0, fz}, 2, 0);
            }
            if (!openE[c] || x == n - 1)
                box(fx + s - t, 0, fz, fx + s + t, h, fz + s);
            if (!openN[c] || z == n - 1)
                box(fx, 0, fz + s - t, fx + s, h, fz + s + t);
            // Cells build their east and north walls only, so the first column and the first row
            // add the outer walls on the other two sides.
            if (x == 0)
                box(fx - t, 0, fz, fx + t, h, fz + s);
            if (z == 0)
                box(fx, 0, fz - t, fx + s, h, fz + t);
        }
    return d;
}
