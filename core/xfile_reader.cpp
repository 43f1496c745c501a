// xfile_reader.cpp -- the X reader's objects: frames, meshes, normals, coordinates, materials
#include "core/xfile_reader.h"

#include <algorithm>

#include "core/float_text.h"

namespace xfile {

namespace {

// Reads the objects by recursive descent and collects meshes and materials in two flat lists.
// Top-level frames, meshes and materials are parsed and other objects are skipped by counting
// braces; a frame's matrix is applied to the meshes found inside it once the frame closes. Numbers
// in text files are mostly read straight from the bytes, the rest through tokens. Errors are not
// returned: the lexer's sticky failure makes later tokens the end of the file, so loops and nested
// calls unwind by themselves. The limit here bounds the recursion through nested frames.
constexpr int kMaxDepth = 64;
// Arrays are sized up front only so far; beyond it they grow with what is really read,
// so a count that lies costs nothing.
constexpr uint32_t kReserveCap = 1u << 16;

// Serves one file: the totals run on from mesh to mesh, and the lists belong to the caller.
struct Reader {
    Lexer lx; // a copy, so that the hot loops keep its fields at hand
    std::vector<RawMesh> &meshes;
    std::vector<PoolMaterial> &pool;
    // 64 bits wide, so that adding 32-bit counts cannot wrap before the limits are tested.
    uint64_t vertexTotal = 0, triangleTotal = 0, materialTotal = 0; // over the file's meshes

    void SkipSeps()
    {
        // The bytes may be skipped directly only when no token is peeked, since a peeked token
        // lies before lx.p and would be read out of order.
        if (!lx.binary && !lx.hasPeek) {
            lx.SkipSepsText();
            return;
        }
        while (lx.Peek().kind == T_SEP)
            lx.Next();
    }

    uint32_t ReadUInt(const char *what, uint32_t *pos = nullptr)
    {
        // Set before the early return so that the caller's variable holds a value on failure too.
        if (pos)
            *pos = 0;
        if (lx.failed)
            return 0;
        SkipSeps();
        // Plain digits are read in place; anything else goes the token way.
        if (!lx.binary && !lx.hasPeek) {
            const uint8_t *q = lx.p;
            uint64_t v = 0;
            // v is tested before each step, so it stays below about 43 billion and cannot overflow
            // 64 bits, however many digits follow.
            while (q < lx.end && *q >= '0' && *q <= '9' && v <= 0xffffffffu)
                v = v * 10 + (*q++ - '0');
            // The character after the digits must not continue a name or number: "12;" is taken
            // here, while "12.5" and "12abc" go to the lexer. lx.p has not moved yet, so the lexer
            // starts from the first digit.
            if (q > lx.p && v <= 0xffffffffu && (q == lx.end || (!NameChar(*q)))) {
                lx.p = q;
                if (pos)
                    *pos = lx.line;
                return (uint32_t)v;
            }
        }
        Token t = lx.Next();
        if (pos)
            *pos = t.pos;
        if (t.kind != T_INT) {
            lx.Fail(t.pos, "expected an integer (%s), found %s", what, KindName(t.kind));
            return 0;
        }
        if (t.ival < 0) {
            lx.Fail(t.pos, "negative %s", what);
            return 0;
        }
        return (uint32_t)t.ival;
    }
    // A count of elements that each take at least one byte of what is left.
    uint32_t ReadCount(const char *what, uint32_t *where = nullptr)
    {
        uint32_t pos;
        uint32_t n = ReadUInt(what, &pos);
        if (where)
            *where = pos;
        // A count of 5000 with 200 bytes left is refused before the caller reserves or loops on
        // it. The 0 returned then, or after an earlier failure, leaves the caller's loops nothing
        // to do.
        if (n > lx.Left()) {
            lx.Fail(pos, "%s %u is more than the rest of the file can hold", what, n);
            return 0;
        }
        return n;
    }
    float ReadFloat(const char *what)
    {
        SkipSeps();
        // [-]digits[.digits] is read in place; exponents and oddities go the token way.
        if (!lx.binary && !lx.hasPeek) {
            const uint8_t *q = lx.p, *e = lx.end;
            if (q < e && *q == '-')
                q++;
            const uint8_t *d = q;
            while (q < e && *q >= '0' && *q <= '9')
                q++;
            // One digit on either side of the point is enough: "5." and "-.5" pass, a lone "-" or
            // "." does not.
            bool digits = q > d;
            if (q < e && *q == '.') {
                const uint8_t *f = ++q;
                while (q < e && *q >= '0' && *q <= '9')
                    q++;
                digits = digits || q > f;
            }
            // For "1.5e3" the scan stops at the 'e', which is a name character, so the whole
            // number is left to the lexer.
            if (digits && (q == e || !NameChar(*q))) {
                float f;
                // QuickDecimal declines more than 15 significant digits and values on a rounding
                // midpoint; FloatFromChars then gets the same characters. lx.p moves only on
                // success, so the token path can still start at the beginning.
                if (QuickDecimal(lx.p, q, &f)) {
                    lx.p = q;
                    return f;
                }
                if (FloatFromChars((const char *)lx.p, (const char *)q, &f)) {
                    lx.p = q;
                    return f;
                }
            }
        }
        Token t = lx.Next();
        // Integer tokens are accepted as well, and fval is returned for them too, so the lexer has
        // to fill fval for T_INT.
        if (t.kind != T_FLOAT && t.kind != T_INT) {
            lx.Fail(t.pos, "expected a number (%s), found %s", what, KindName(t.kind));
            return 0.0f;
        }
        return t.fval;
    }
    Vec3 ReadVec3(const char *what)
    {
        Vec3 v;
        // Separate statements fix the reading order, which function arguments would not.
        v.x = ReadFloat(what);
        v.y = ReadFloat(what);
        v.z = ReadFloat(what);
        return v;
    }
    ColorValue ReadColor(bool alpha, const char *what)
    {
        ColorValue c;
        c.r = ReadFloat(what);
        c.g = ReadFloat(what);
        c.b = ReadFloat(what);
        // Without alpha no fourth number is consumed and the colour is opaque.
        c.a = alpha ? ReadFloat(what) : 1.0f;
        return c;
    }

    // After the identifier: an optional name, '{' and an optional GUID.
    std::string OpenObject(const Token &ident)
    {
        std::string objName;
        Token t = lx.Next();
        if (t.kind == T_NAME) {
            objName.assign(t.str, t.len);
            t = lx.Next();
        }
        // No return is needed after the fault: the Peek below then yields the end of the file.
        if (t.kind != T_OBRACE)
            lx.Fail(t.pos, "expected '{' after %.*s, found %s", (int)ident.len, ident.str,
                    KindName(t.kind));
        // Peeking leaves a token that is not a GUID for the body. It also leaves hasPeek set,
        // which is why the in-place number readers test that flag and take the first value of a
        // body as a token.
        if (lx.Peek().kind == T_GUID)
            lx.Next();
        return objName;
    }

    // Skips the rest of an object whose '{' has been read; brace counting, no recursion.
    void SkipBody(uint32_t openPos)
    {
        int depth = 1;
        while (depth > 0) {
            Token t = lx.Next();
            // After an earlier fault the lexer gives T_END as well, so the loop ends, and the
            // first message is the one kept.
            if (t.kind == T_END) {
                lx.Fail(openPos, "object is not closed before the end of the file");
                return;
            }
            if (t.kind == T_OBRACE)
                depth++;
            else if (t.kind == T_CBRACE)
                depth--;
        }
    }

    void SkipTemplate(const Token &kw)
    {
        Token t = lx.Next();
        if (t.kind == T_NAME)
            t = lx.Next();
        if (t.kind != T_OBRACE) {
            lx.Fail(t.pos, "expected '{' in template, found %s", KindName(t.kind));
            return;
        }
        // The contents are not interpreted; type words and brackets pass by until the braces
        // balance.
        SkipBody(kw.pos);
    }

    // A reference `{ Name }` whose '{' has been read.
    std::string ReadReference(uint32_t pos)
    {
        Token t = lx.Next();
        std::string ref;
        if (t.kind == T_NAME) {
            ref.assign(t.str, t.len);
            t = lx.Next();
        }
        if (t.kind == T_GUID)
            t = lx.Next();
        if (t.kind != T_CBRACE)
            lx.Fail(t.pos, "expected '}' to close a reference, found %s", KindName(t.kind));
        // An empty pair of braces ends up here as well.
        if (ref.empty())
            lx.Fail(pos, "reference by GUID alone is not supported");
        return ref;
    }

    // The children of an object: child objects, references and stray separators up to
    // its '}'. `child` handles a child object (after its identifier); `ref` a reference.
    template <typename ChildFn, typename RefFn>
    void Children(const Token &ident, ChildFn child, RefFn ref)
    {
        // Each callback must leave the lexer just behind the '}' of its child, or this loop would
        // take the child's '}' for its own. A fault inside a callback shows up as T_END on the
        // next turn and ends the loop.
        for (;;) {
            Token t = lx.Next();
            switch (t.kind) {
            case T_SEP:
                continue;
            case T_CBRACE:
                return;
            case T_OBRACE:
                ref(ReadReference(t.pos), t.pos);
                continue;
            case T_NAME:
                child(t);
                continue;
            case T_TEMPLATE:
                SkipTemplate(t);
                continue;
            case T_END:
                lx.Fail(ident.pos, "%.*s is not closed before the end of the file", (int)ident.len,
                        ident.str);
                return;
            default:
                // Numbers left over after an object's expected fields arrive here, so surplus
                // values are an error and are not skipped.
                lx.Fail(t.pos, "unexpected %s in %.*s", KindName(t.kind), (int)ident.len,
                        ident.str);
                return;
            }
        }
    }

    void SkipObject(const Token &ident)
    {
        OpenObject(ident);
        SkipBody(ident.pos);
    }

    void ParseTopLevel()
    {
        for (;;) {
            Token t = lx.Next();
            if (t.kind == T_END)
                return;
            if (t.kind == T_SEP)
                continue;
            if (t.kind == T_TEMPLATE) {
                SkipTemplate(t);
            } else if (t.kind == T_NAME) {
                if (t.Is("Frame"))
                    ParseFrame(t, 1);
                else if (t.Is("Mesh"))
                    ParseMesh(t);
                else if (t.Is("Material"))
                    ParseMaterial(t, true);
                else
                    SkipObject(t);
            } else {
                // The loop goes on, but the fault makes the next token T_END, which ends it.
                lx.Fail(t.pos, "unexpected %s at the top level", KindName(t.kind));
            }
        }
    }

    void ParseFrame(const Token &ident, int depth)
    {
        // A top-level frame has depth 1, so 64 levels are accepted and the next is refused before
        // it recurses.
        if (depth > kMaxDepth) {
            lx.Fail(ident.pos, "frames nested more than %d deep", kMaxDepth);
            return;
        }
        OpenObject(ident);
        // Meshes from this index on belong to this frame or to frames inside it. If 3 exist now
        // and 2 are added, entries 3 and 4 get the matrix.
        size_t firstMesh = meshes.size();
        Mat4 m = MatrixIdentity();
        bool has = false;
        Children(
            ident,
            [&](const Token &c) {
                if (c.Is("FrameTransformMatrix")) {
                    OpenObject(c);
                    // Fills the matrix in storage order from _11, which needs the 16 floats to lie
                    // side by side. A second matrix in the same frame replaces the first.
                    for (int i = 0; i < 16 && !lx.failed; i++)
                        (&m._11)[i] = ReadFloat("frame matrix");
                    has = true;
                    Children(
                        c, [&](const Token &cc) { SkipObject(cc); },
                        [](const std::string &, uint32_t) {});
                } else if (c.Is("Frame")) {
                    ParseFrame(c, depth + 1);
                } else if (c.Is("Mesh")) {
                    ParseMesh(c);
                } else {
                    SkipObject(c);
                }
            },
            [](const std::string &, uint32_t) {});
        // Children were moved by their own frames already; this frame applies after.
        if (has) {
            for (size_t i = firstMesh; i < meshes.size(); i++) {
                // Inner frames finish first, so a mesh in frame B inside frame A gets B's matrix
                // and then A's on the right, the order for row vectors.
                meshes[i].transform = MatrixMultiply(meshes[i].transform, m);
                meshes[i].transformed = true;
            }
        }
    }

    void ParseMesh(const Token &ident)
    {
        OpenObject(ident);
        meshes.emplace_back();
        size_t me = meshes.size() - 1;
        {
            // This reference holds only within the block, where nothing is added to meshes.
            RawMesh &rm = meshes[me];
            rm.pos = ident.pos;
            uint32_t nvPos;
            uint32_t nv = ReadCount("vertex count", &nvPos);
            // The file's meshes are merged into one: their vertices together must fit.
            vertexTotal += nv;
            if (vertexTotal > kMaxMeshVertices) {
                lx.Fail(nvPos, "%llu vertices; at most %u fit 16-bit indices",
                        (unsigned long long)vertexTotal, kMaxMeshVertices);
                return;
            }
            rm.positions.reserve(std::min(nv, kReserveCap));
            for (uint32_t i = 0; i < nv && !lx.failed; i++)
                rm.positions.push_back(ReadVec3("vertex"));
            uint32_t nf = ReadCount("face count");
            rm.faceStart.reserve(std::min(nf, kReserveCap) + 1);
            // Face f covers corners faceStart[f] up to faceStart[f + 1]; the leading 0 makes that
            // work for the first face. A triangle and a quad give 0, 3, 7.
            rm.faceStart.push_back(0);
            for (uint32_t f = 0; f < nf && !lx.failed; f++) {
                uint32_t kPos;
                uint32_t k = ReadCount("face corner count", &kPos);
                // A polygon of k corners is later fanned into k - 2 triangles, so a quad adds 2.
                // Fewer than 3 corners add none, and the test keeps the unsigned subtraction from
                // wrapping.
                triangleTotal += k > 2 ? k - 2 : 0;
                if (triangleTotal > kMaxMeshTriangles) {
                    lx.Fail(kPos, "more than %u triangles", kMaxMeshTriangles);
                    return;
                }
                for (uint32_t j = 0; j < k && !lx.failed; j++) {
                    uint32_t pos;
                    uint32_t idx = ReadUInt("face index", &pos);
                    // Merge uses these indices unchecked, so the bound has to be enforced here.
                    // With no vertices every index fails.
                    if (idx >= nv)
                        lx.Fail(pos, "face %u uses vertex %u of %u", f, idx, nv);
                    rm.corners.push_back(idx);
                }
                rm.faceStart.push_back((uint32_t)rm.corners.size());
            }
        }
        // Children may add meshes (never, but `meshes` may grow): index, not reference.
        Children(
            ident,
            [&](const Token &c) {
                // These need the positions and faces read above, since they compare their own
                // counts with them.
                if (c.Is("MeshNormals"))
                    ParseNormals(c, meshes[me]);
                else if (c.Is("MeshTextureCoords"))
                    ParseTexCoords(c, meshes[me]);
                else if (c.Is("MeshMaterialList"))
                    ParseMaterialList(c, meshes[me]);
                else
                    SkipObject(c);
            },
            [](const std::string &, uint32_t) {});
    }

    void ParseNormals(const Token &ident, RawMesh &rm)
    {
        OpenObject(ident);
        uint32_t nn = ReadCount("normal count");
        // A repeated block replaces the normals of the one before.
        rm.normals.clear();
        rm.normals.reserve(std::min(nn, kReserveCap));
        for (uint32_t i = 0; i < nn && !lx.failed; i++)
            rm.normals.push_back(ReadVec3("normal"));
        uint32_t pos;
        uint32_t nf = ReadCount("normal face count", &pos);
        uint32_t faces = (uint32_t)rm.faceStart.size() - 1;
        if (nf != faces && !lx.failed) {
            lx.Fail(pos, "MeshNormals gives %u faces, the mesh has %u", nf, faces);
            return;
        }
        rm.normalCorners.clear();
        rm.normalCorners.reserve(rm.corners.size());
        for (uint32_t f = 0; f < nf && !lx.failed; f++) {
            uint32_t kpos;
            uint32_t k = ReadUInt("normal face corner count", &kpos);
            // normalCorners runs parallel to corners: Merge reads both at the same offset, so each
            // face needs the same corner count in both.
            if (k != rm.faceStart[f + 1] - rm.faceStart[f] && !lx.failed) {
                lx.Fail(kpos, "MeshNormals face %u has %u corners, the mesh face has %u", f, k,
                        rm.faceStart[f + 1] - rm.faceStart[f]);
                return;
            }
            for (uint32_t j = 0; j < k && !lx.failed; j++) {
                uint32_t ipos;
                uint32_t idx = ReadUInt("normal index", &ipos);
                if (idx >= nn)
                    lx.Fail(ipos, "face %u uses normal %u of %u", f, idx, nn);
                rm.normalCorners.push_back(idx);
            }
        }
        rm.hasNormals = true;
        Children(
            ident, [&](const Token &c) { SkipObject(c); }, [](const std::string &, uint32_t) {});
    }

    void ParseTexCoords(const Token &ident, RawMesh &rm)
    {
        OpenObject(ident);
        uint32_t pos;
        uint32_t n = ReadCount("texture coordinate count", &pos);
        // There must be one pair per vertex. As positions are already limited, n * 2 below cannot
        // overflow.
        if (n != rm.positions.size() && !lx.failed) {
            lx.Fail(pos, "%u texture coordinates for %u vertices", n,
                    (uint32_t)rm.positions.size());
            return;
        }
        rm.uv.clear();
        rm.uv.reserve(2 * (size_t)std::min(n, kReserveCap));
        // Pairs lie flat, with u of vertex i at 2 * i and v right behind it.
        for (uint32_t i = 0; i < n * 2 && !lx.failed; i++)
            rm.uv.push_back(ReadFloat("texture coordinate"));
        rm.hasUV = true;
        Children(
            ident, [&](const Token &c) { SkipObject(c); }, [](const std::string &, uint32_t) {});
    }

    void ParseMaterialList(const Token &ident, RawMesh &rm)
    {
        OpenObject(ident);
        uint32_t nmPos;
        uint32_t nm = ReadCount("material count", &nmPos);
        materialTotal += nm;
        if (materialTotal > kMaxMeshMaterials) {
            lx.Fail(nmPos, "more than %u materials", kMaxMeshMaterials);
            return;
        }
        uint32_t ni = ReadCount("material face count");
        uint32_t faces = (uint32_t)rm.faceStart.size() - 1;
        rm.faceMaterial.clear();
        rm.faceMaterial.reserve(std::min(faces, kReserveCap));
        // Entries beyond the mesh's faces are read and range-checked but not stored, so the lexer
        // still arrives at the materials.
        for (uint32_t i = 0; i < ni && !lx.failed; i++) {
            uint32_t pos;
            uint32_t idx = ReadUInt("face material", &pos);
            if (idx >= nm)
                lx.Fail(pos, "face %u uses material %u of %u", i, idx, nm);
            if (i < faces)
                rm.faceMaterial.push_back(idx);
        }
        // A short list repeats its last entry; an empty one means material 0.
        uint32_t last = rm.faceMaterial.empty() ? 0 : rm.faceMaterial.back();
        // With 12 faces and a single entry, the other 11 faces get the same material. With no
        // materials the list stays as it is, because Merge then gives the faces kNoMaterial.
        if (nm > 0)
            rm.faceMaterial.resize(faces, last);
        rm.materials.clear();
        Children(
            ident,
            [&](const Token &c) {
                if (c.Is("Material")) {
                    MatRef r;
                    r.pos = c.pos;
                    // An index, not a pointer, because the pool may move as it grows.
                    r.pool = ParseMaterial(c, false);
                    rm.materials.push_back(r);
                } else {
                    SkipObject(c);
                }
            },
            [&](const std::string &name, uint32_t pos) {
                // Kept as a name for Merge to look up once everything is read, so the material may
                // be defined later in the file. Inline materials and references share one list in
                // file order, which is what the face entries index.
                MatRef r;
                r.name = name;
                r.pos = pos;
                rm.materials.push_back(r);
            });
        // Too few materials are an error; surplus ones are cut off by the resize below.
        if (rm.materials.size() < nm && !lx.failed)
            lx.Fail(ident.pos, "material list declares %u materials but gives %u", nm,
                    (uint32_t)rm.materials.size());
        rm.materials.resize(nm);
        rm.hasMaterials = nm > 0;
    }

    int ParseMaterial(const Token &ident, bool topLevel)
    {
        PoolMaterial pm;
        pm.name = OpenObject(ident);
        pm.topLevel = topLevel;
        Material &m = pm.m.mat;
        // The values carry no labels, so these reads must follow the file's order: diffuse with
        // alpha, power, specular, emissive. Ambient is not read and stays zero.
        m.Diffuse = ReadColor(true, "material colour");
        m.Ambient = {0.0f, 0.0f, 0.0f, 0.0f};
        m.Power = ReadFloat("material power");
        m.Specular = ReadColor(false, "specular colour");
        m.Emissive = ReadColor(false, "emissive colour");
        bool haveTexture = false;
        Children(
            ident,
            [&](const Token &c) {
                if (c.Is("TextureFilename") || c.Is("TextureFileName")) {
                    OpenObject(c);
                    SkipSeps();
                    Token s = lx.Next();
                    if (s.kind != T_STRING)
                        lx.Fail(s.pos, "expected the texture file name, found %s",
                                KindName(s.kind));
                    // The first file name wins; later ones are parsed but dropped.
                    if (!haveTexture)
                        pm.m.textureFilename.assign(s.str, s.len);
                    haveTexture = true;
                    Children(
                        c, [&](const Token &cc) { SkipObject(cc); },
                        [](const std::string &, uint32_t) {});
                } else {
                    SkipObject(c);
                }
            },
            [](const std::string &, uint32_t) {});
        // Added once its children are read, so the index returned is that of the last entry, and
        // it stays valid because entries are never removed here.
        pool.push_back(std::move(pm));
        return (int)pool.size() - 1;
    }
};

} // namespace

void ReadObjects(Lexer &lx, Objects *out)
{
    Reader rd = {lx, out->meshes, out->pool};
    rd.ParseTopLevel();
    // The reader worked on a copy, so position and failed flag must be written back; otherwise the
    // caller's lexer would not show the failure.
    lx = rd.lx;
}

} // namespace xfile
