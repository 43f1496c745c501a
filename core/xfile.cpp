// xfile.cpp -- the X-file reader: text and binary tokens, frames, meshes and materials
//
// Content files are outside input, so every count is checked against what is left
// of the file before anything is sized by it, nesting is bounded, and every loop
// consumes input. Any fault throws XError after writing the message.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

#include "core/float_text.h"
#include "core/mesh.h"

namespace {

enum TokKind {
    T_END,
    T_NAME,
    T_STRING,
    T_INT,
    T_FLOAT,
    T_GUID,
    T_OBRACE,
    T_CBRACE,
    T_SEP, // ';' or ','
    T_TEMPLATE,
    T_OTHER, // brackets, dots and the type words inside templates
};

struct Token {
    TokKind kind = T_END;
    uint32_t pos = 0; // line (text) or byte offset (binary)
    const char *str = nullptr;
    uint32_t len = 0;
    int64_t ival = 0;
    float fval = 0.0f;

    bool Is(const char *word) const
    {
        return kind == T_NAME && std::strlen(word) == len && std::memcmp(str, word, len) == 0;
    }
};

struct XError {};

constexpr int kMaxDepth = 64;
constexpr float kMaxCoordinate = 1e15f;
// Arrays are sized up front only so far; beyond it they grow with what is really read,
// so a count that lies costs nothing.
constexpr uint32_t kReserveCap = 1u << 16;

const char *KindName(TokKind k)
{
    switch (k) {
    case T_END:
        return "end of file";
    case T_NAME:
        return "a name";
    case T_STRING:
        return "a string";
    case T_INT:
        return "an integer";
    case T_FLOAT:
        return "a number";
    case T_GUID:
        return "a GUID";
    case T_OBRACE:
        return "'{'";
    case T_CBRACE:
        return "'}'";
    case T_SEP:
        return "a separator";
    case T_TEMPLATE:
        return "'template'";
    case T_OTHER:
        return "a template word";
    }
    return "?";
}

struct Lexer {
    const char *name;
    std::string *error;
    const uint8_t *begin, *p, *end;
    bool binary = false;
    int floatSize = 4;
    uint32_t line = 1;
    // A binary integer or float list hands out its elements one token at a time.
    uint32_t listLeft = 0;
    bool listFloats = false;
    Token peeked;
    bool hasPeek = false;

    [[noreturn]] void Fail(uint32_t pos, const char *fmt, ...) __attribute__((format(printf, 3, 4)))
    {
        char why[256];
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(why, sizeof why, fmt, ap);
        va_end(ap);
        char where[64];
        std::snprintf(where, sizeof where, binary ? "byte offset %u" : "line %u", pos);
        if (error)
            *error = std::string(name) + ": " + where + ": " + why;
        throw XError();
    }

    uint32_t Pos() const { return binary ? (uint32_t)(p - begin) : line; }
    size_t Left() const { return (size_t)(end - p); }

    Token Peek()
    {
        if (!hasPeek) {
            peeked = binary ? NextBinary() : NextText();
            hasPeek = true;
        }
        return peeked;
    }
    Token Next()
    {
        Token t = Peek();
        hasPeek = false;
        return t;
    }

    Token NextText();
    Token NextBinary();
    // Text separators, white space and comments skipped in place, without tokens: the
    // bulk of a text file is numbers between separators.
    void SkipSepsText()
    {
        while (p < end) {
            uint8_t c = *p;
            if (c == ' ' || c == '\t' || c == '\r' || c == ';' || c == ',') {
                p++;
            } else if (c == '\n') {
                line++;
                p++;
            } else if (c == '#' || (c == '/' && p + 1 < end && p[1] == '/')) {
                while (p < end && *p != '\n')
                    p++;
            } else {
                break;
            }
        }
    }
    uint32_t U32()
    {
        uint32_t v =
            (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
        p += 4;
        return v;
    }
};

bool NameChar(uint8_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c >= 0x80; // exporters write local-code-page names
}

Token Lexer::NextText()
{
    for (;;) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) {
            if (*p == '\n')
                line++;
            p++;
        }
        if (p < end && (*p == '#' || (*p == '/' && p + 1 < end && p[1] == '/'))) {
            while (p < end && *p != '\n')
                p++;
            continue;
        }
        break;
    }
    Token t;
    t.pos = line;
    if (p == end)
        return t;
    uint8_t c = *p;
    if (c == '{' || c == '}' || c == ';' || c == ',') {
        p++;
        t.kind = c == '{' ? T_OBRACE : c == '}' ? T_CBRACE : T_SEP;
        return t;
    }
    if (c == '"') {
        const uint8_t *s = ++p;
        while (p < end && *p != '"') {
            if (*p == '\n')
                line++;
            p++;
        }
        if (p == end)
            Fail(t.pos, "unterminated string");
        t.kind = T_STRING;
        t.str = (const char *)s;
        t.len = (uint32_t)(p - s);
        p++;
        return t;
    }
    if (c == '<') {
        const uint8_t *s = p;
        while (p < end && *p != '>' && *p != '\n' && p - s < 64)
            p++;
        if (p == end || *p != '>')
            Fail(t.pos, "malformed GUID");
        p++;
        t.kind = T_GUID;
        t.str = (const char *)s;
        t.len = (uint32_t)(p - s);
        return t;
    }
    bool digitNext = p + 1 < end && p[1] >= '0' && p[1] <= '9';
    bool dotDigit = p + 2 < end && p[1] == '.' && p[2] >= '0' && p[2] <= '9';
    if ((c >= '0' && c <= '9') || ((c == '-' || c == '+') && (digitNext || dotDigit)) ||
        (c == '.' && digitNext)) {
        const uint8_t *s = p;
        bool frac = false;
        if (*p == '-' || *p == '+')
            p++;
        while (p < end && *p >= '0' && *p <= '9')
            p++;
        if (p < end && *p == '.') {
            frac = true;
            p++;
            while (p < end && *p >= '0' && *p <= '9')
                p++;
        }
        if (p < end && (*p == 'e' || *p == 'E')) {
            const uint8_t *q = p + 1;
            if (q < end && (*q == '-' || *q == '+'))
                q++;
            if (q < end && *q >= '0' && *q <= '9') {
                frac = true;
                p = q;
                while (p < end && *p >= '0' && *p <= '9')
                    p++;
            }
        }
        if (p < end && NameChar(*p) && *p != '-' && *p != '.') {
            // A name that starts with digits, as some exporters write.
            if (frac || *s == '-' || *s == '+')
                Fail(t.pos, "malformed number");
            while (p < end && NameChar(*p))
                p++;
            t.kind = T_NAME;
            t.str = (const char *)s;
            t.len = (uint32_t)(p - s);
            return t;
        }
        const uint8_t *digits = s;
        if (*digits == '+')
            digits++;
        if (!frac) {
            bool neg = *digits == '-';
            if (neg)
                digits++;
            int64_t v = 0;
            for (const uint8_t *q = digits; q < p; q++) {
                v = v * 10 + (*q - '0');
                if (v > 0xffffffffLL)
                    Fail(t.pos, "integer too large");
            }
            t.kind = T_INT;
            t.ival = neg ? -v : v;
            t.fval = (float)t.ival;
            return t;
        }
        float f = 0.0f;
        if (!FloatFromChars((const char *)digits, (const char *)p, &f))
            Fail(t.pos, "malformed number");
        t.kind = T_FLOAT;
        t.fval = f;
        return t;
    }
    if (NameChar(c) && c != '-' && c != '.') {
        const uint8_t *s = p;
        while (p < end && NameChar(*p))
            p++;
        t.kind = T_NAME;
        t.str = (const char *)s;
        t.len = (uint32_t)(p - s);
        if (t.Is("template"))
            t.kind = T_TEMPLATE;
        return t;
    }
    if (c == '[' || c == ']' || c == '(' || c == ')' || c == '.' || c == '>' || c == '|') {
        p++;
        t.kind = T_OTHER;
        return t;
    }
    Fail(t.pos, "unexpected character 0x%02x", c);
}

Token Lexer::NextBinary()
{
    Token t;
    for (;;) {
        t.pos = Pos();
        if (listLeft > 0) {
            listLeft--;
            if (!listFloats) {
                t.kind = T_INT;
                t.ival = U32();
                t.fval = (float)t.ival;
            } else if (floatSize == 4) {
                uint32_t bits = U32();
                std::memcpy(&t.fval, &bits, 4);
                t.kind = T_FLOAT;
            } else {
                uint64_t lo = U32(), hi = U32();
                uint64_t bits = lo | hi << 32;
                double d;
                std::memcpy(&d, &bits, 8);
                t.fval = (float)d;
                t.kind = T_FLOAT;
            }
            return t;
        }
        if (Left() == 0)
            return t;
        if (Left() < 2)
            Fail(t.pos, "truncated token");
        uint16_t tok = (uint16_t)(p[0] | p[1] << 8);
        p += 2;
        switch (tok) {
        case 1: // name
        case 2: // string
        {
            if (Left() < 4)
                Fail(t.pos, "truncated %s", tok == 1 ? "name" : "string");
            uint32_t n = U32();
            if (n > Left())
                Fail(t.pos, "%s of %u bytes runs past the end of the file",
                     tok == 1 ? "name" : "string", n);
            t.kind = tok == 1 ? T_NAME : T_STRING;
            t.str = (const char *)p;
            t.len = n;
            p += n;
            if (t.Is("template"))
                t.kind = T_TEMPLATE;
            return t;
        }
        case 3:
            if (Left() < 4)
                Fail(t.pos, "truncated integer");
            t.kind = T_INT;
            t.ival = U32();
            t.fval = (float)t.ival;
            return t;
        case 5:
            if (Left() < 16)
                Fail(t.pos, "truncated GUID");
            p += 16;
            t.kind = T_GUID;
            return t;
        case 6:
        case 7: {
            if (Left() < 4)
                Fail(t.pos, "truncated list");
            uint32_t n = U32();
            size_t elem = tok == 6 ? 4 : (size_t)floatSize;
            if ((uint64_t)n * elem > Left())
                Fail(t.pos, "list of %u elements runs past the end of the file", n);
            listLeft = n;
            listFloats = tok == 7;
            continue; // an empty list gives no token
        }
        case 10:
            t.kind = T_OBRACE;
            return t;
        case 11:
            t.kind = T_CBRACE;
            return t;
        case 19:
        case 20:
            t.kind = T_SEP;
            return t;
        case 31:
            t.kind = T_TEMPLATE;
            return t;
        default:
            if ((tok >= 12 && tok <= 18) || (tok >= 40 && tok <= 52)) {
                t.kind = T_OTHER;
                return t;
            }
            Fail(t.pos, "unknown binary token %u", tok);
        }
    }
}

// [-]digits[.digits] to the nearest float, the common case without the general parse: the
// digits make an exact integer, one division by an exact power of ten rounds once to
// double, and the step to float is exact rounding too unless the double lies on a
// midpoint between floats (then false, and FloatFromChars decides).
bool QuickDecimal(const uint8_t *s, const uint8_t *e, float *out)
{
    static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    bool neg = *s == '-';
    if (neg)
        s++;
    uint64_t m = 0;
    int digits = 0, frac = -1;
    for (; s < e; s++) {
        if (*s == '.') {
            frac = 0;
            continue;
        }
        if (m == 0 && *s == '0' && frac < 0)
            continue;      // leading zeros
        if (++digits > 15) // keeps m below 2^53, exact in a double
            return false;
        m = m * 10 + (*s - '0');
        if (frac >= 0)
            frac++;
    }
    if (frac < 0)
        frac = 0;
    if (frac > 22)
        return false;
    double d = (double)m / kPow10[frac];
    if (d != 0.0 && !(d >= 1.2e-38 && d <= 3.4e38))
        return false; // below the normal floats or beyond them
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    if ((bits & 0x1fffffffu) == 0x10000000u)
        return false;
    *out = (float)(neg ? -d : d);
    return true;
}

// What the objects of a file come to before they are merged.
struct MatRef {
    int pool = -1;    // index into Reader::pool, or -1 for a reference by name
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

struct Reader {
    Lexer lx;
    std::vector<RawMesh> meshes;
    std::vector<PoolMaterial> pool;

    void SkipSeps()
    {
        if (!lx.binary && !lx.hasPeek) {
            lx.SkipSepsText();
            return;
        }
        while (lx.Peek().kind == T_SEP)
            lx.Next();
    }

    uint32_t ReadUInt(const char *what, uint32_t *pos = nullptr)
    {
        SkipSeps();
        // Plain digits are read in place; anything else goes the token way.
        if (!lx.binary && !lx.hasPeek) {
            const uint8_t *q = lx.p;
            uint64_t v = 0;
            while (q < lx.end && *q >= '0' && *q <= '9' && v <= 0xffffffffu)
                v = v * 10 + (*q++ - '0');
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
        if (t.kind != T_INT)
            lx.Fail(t.pos, "expected an integer (%s), found %s", what, KindName(t.kind));
        if (t.ival < 0)
            lx.Fail(t.pos, "negative %s", what);
        return (uint32_t)t.ival;
    }
    // A count of elements that each take at least one byte of what is left.
    uint32_t ReadCount(const char *what, uint32_t *where = nullptr)
    {
        uint32_t pos;
        uint32_t n = ReadUInt(what, &pos);
        if (n > lx.Left())
            lx.Fail(pos, "%s %u is more than the rest of the file can hold", what, n);
        if (where)
            *where = pos;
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
            bool digits = q > d;
            if (q < e && *q == '.') {
                const uint8_t *f = ++q;
                while (q < e && *q >= '0' && *q <= '9')
                    q++;
                digits = digits || q > f;
            }
            if (digits && (q == e || !NameChar(*q))) {
                float f;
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
        if (t.kind != T_FLOAT && t.kind != T_INT)
            lx.Fail(t.pos, "expected a number (%s), found %s", what, KindName(t.kind));
        return t.fval;
    }
    Vec3 ReadVec3(const char *what)
    {
        Vec3 v;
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
        if (t.kind != T_OBRACE)
            lx.Fail(t.pos, "expected '{' after %.*s, found %s", (int)ident.len, ident.str,
                    KindName(t.kind));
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
            if (t.kind == T_END)
                lx.Fail(openPos, "object is not closed before the end of the file");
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
        if (t.kind != T_OBRACE)
            lx.Fail(t.pos, "expected '{' in template, found %s", KindName(t.kind));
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
        if (ref.empty())
            lx.Fail(pos, "reference by GUID alone is not supported");
        return ref;
    }

    // The children of an object: child objects, references and stray separators up to
    // its '}'. `child` handles a child object (after its identifier); `ref` a reference.
    template <typename ChildFn, typename RefFn>
    void Children(const Token &ident, ChildFn child, RefFn ref)
    {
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
            default:
                lx.Fail(t.pos, "unexpected %s in %.*s", KindName(t.kind), (int)ident.len,
                        ident.str);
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
                lx.Fail(t.pos, "unexpected %s at the top level", KindName(t.kind));
            }
        }
    }

    void ParseFrame(const Token &ident, int depth)
    {
        if (depth > kMaxDepth)
            lx.Fail(ident.pos, "frames nested more than %d deep", kMaxDepth);
        OpenObject(ident);
        size_t firstMesh = meshes.size();
        Mat4 m = MatrixIdentity();
        bool has = false;
        Children(
            ident,
            [&](const Token &c) {
                if (c.Is("FrameTransformMatrix")) {
                    OpenObject(c);
                    for (int i = 0; i < 16; i++)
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
            RawMesh &rm = meshes[me];
            rm.pos = ident.pos;
            uint32_t nvPos;
            uint32_t nv = ReadCount("vertex count", &nvPos);
            if (nv > kMaxMeshVertices)
                lx.Fail(nvPos, "%u vertices; at most %u fit 16-bit indices", nv, kMaxMeshVertices);
            rm.positions.reserve(std::min(nv, kReserveCap));
            for (uint32_t i = 0; i < nv; i++)
                rm.positions.push_back(ReadVec3("vertex"));
            uint32_t nf = ReadCount("face count");
            rm.faceStart.reserve(std::min(nf, kReserveCap) + 1);
            rm.faceStart.push_back(0);
            for (uint32_t f = 0; f < nf; f++) {
                uint32_t k = ReadCount("face corner count");
                for (uint32_t j = 0; j < k; j++) {
                    uint32_t pos;
                    uint32_t idx = ReadUInt("face index", &pos);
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
        rm.normals.clear();
        rm.normals.reserve(std::min(nn, kReserveCap));
        for (uint32_t i = 0; i < nn; i++)
            rm.normals.push_back(ReadVec3("normal"));
        uint32_t pos;
        uint32_t nf = ReadCount("normal face count", &pos);
        uint32_t faces = (uint32_t)rm.faceStart.size() - 1;
        if (nf != faces)
            lx.Fail(pos, "MeshNormals gives %u faces, the mesh has %u", nf, faces);
        rm.normalCorners.clear();
        rm.normalCorners.reserve(rm.corners.size());
        for (uint32_t f = 0; f < nf; f++) {
            uint32_t kpos;
            uint32_t k = ReadUInt("normal face corner count", &kpos);
            if (k != rm.faceStart[f + 1] - rm.faceStart[f])
                lx.Fail(kpos, "MeshNormals face %u has %u corners, the mesh face has %u", f, k,
                        rm.faceStart[f + 1] - rm.faceStart[f]);
            for (uint32_t j = 0; j < k; j++) {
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
        if (n != rm.positions.size())
            lx.Fail(pos, "%u texture coordinates for %u vertices", n,
                    (uint32_t)rm.positions.size());
        rm.uv.clear();
        rm.uv.reserve(2 * (size_t)std::min(n, kReserveCap));
        for (uint32_t i = 0; i < n * 2; i++)
            rm.uv.push_back(ReadFloat("texture coordinate"));
        rm.hasUV = true;
        Children(
            ident, [&](const Token &c) { SkipObject(c); }, [](const std::string &, uint32_t) {});
    }

    void ParseMaterialList(const Token &ident, RawMesh &rm)
    {
        OpenObject(ident);
        uint32_t nm = ReadCount("material count");
        uint32_t ni = ReadCount("material face count");
        uint32_t faces = (uint32_t)rm.faceStart.size() - 1;
        rm.faceMaterial.clear();
        rm.faceMaterial.reserve(std::min(faces, kReserveCap));
        for (uint32_t i = 0; i < ni; i++) {
            uint32_t pos;
            uint32_t idx = ReadUInt("face material", &pos);
            if (idx >= nm)
                lx.Fail(pos, "face %u uses material %u of %u", i, idx, nm);
            if (i < faces)
                rm.faceMaterial.push_back(idx);
        }
        // A short list repeats its last entry; an empty one means material 0.
        uint32_t last = rm.faceMaterial.empty() ? 0 : rm.faceMaterial.back();
        if (nm > 0)
            rm.faceMaterial.resize(faces, last);
        rm.materials.clear();
        Children(
            ident,
            [&](const Token &c) {
                if (c.Is("Material")) {
                    MatRef r;
                    r.pos = c.pos;
                    r.pool = ParseMaterial(c, false);
                    rm.materials.push_back(r);
                } else {
                    SkipObject(c);
                }
            },
            [&](const std::string &name, uint32_t pos) {
                MatRef r;
                r.name = name;
                r.pos = pos;
                rm.materials.push_back(r);
            });
        if (rm.materials.size() < nm)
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
        pool.push_back(std::move(pm));
        return (int)pool.size() - 1;
    }

    const XMaterial &Resolve(const MatRef &r)
    {
        if (r.pool >= 0)
            return pool[r.pool].m;
        for (const PoolMaterial &pm : pool)
            if (pm.topLevel && pm.name == r.name)
                return pm.m;
        for (const PoolMaterial &pm : pool)
            if (pm.name == r.name)
                return pm.m;
        lx.Fail(r.pos, "no material named '%s'", r.name.c_str());
    }
};

// The inverse transpose moves normals right under any frame matrix.
Vec3 MoveNormal(Vec3 n, const Mat4 &m, const Mat4 &inv, bool invertible)
{
    Vec3 r;
    if (invertible) {
        r.x = n.x * inv._11 + n.y * inv._12 + n.z * inv._13;
        r.y = n.x * inv._21 + n.y * inv._22 + n.z * inv._23;
        r.z = n.x * inv._31 + n.y * inv._32 + n.z * inv._33;
    } else {
        r = Vec3TransformNormal(n, m);
    }
    return Vec3Normalize(r);
}

void Merge(Reader &rd, Mesh *out, std::vector<XMaterial> *materials)
{
    std::vector<XMaterial> mats;
    std::unordered_map<uint64_t, uint32_t> extra; // (position, normal) -> vertex
    std::vector<int64_t> firstNormal;
    size_t nv = 0, nt = 0;
    for (const RawMesh &rm : rd.meshes) {
        nv += rm.positions.size();
        nt += rm.corners.size(); // at least the triangle count
    }
    out->vertices.reserve(std::min(nv, (size_t)kMaxMeshVertices));
    out->indices.reserve(3 * nt);
    out->attributes.reserve(nt);
    for (const RawMesh &rm : rd.meshes) {
        uint32_t base = (uint32_t)out->vertices.size();
        uint32_t nv = (uint32_t)rm.positions.size();
        if ((uint64_t)base + nv > kMaxMeshVertices)
            rd.lx.Fail(rm.pos, "more than %u vertices; the mesh does not fit 16-bit indices",
                       kMaxMeshVertices);
        Mat4 inv;
        bool invertible = rm.transformed && MatrixInverse(&inv, rm.transform);
        for (uint32_t i = 0; i < nv; i++) {
            MeshVertex v = {};
            v.pos = rm.transformed ? Vec3TransformCoord(rm.positions[i], rm.transform)
                                   : rm.positions[i];
            // Keeps the search's arithmetic finite; no game mesh comes near it.
            if (!(std::fabs(v.pos.x) <= kMaxCoordinate && std::fabs(v.pos.y) <= kMaxCoordinate &&
                  std::fabs(v.pos.z) <= kMaxCoordinate))
                rd.lx.Fail(rm.pos, "vertex %u lies out of range (beyond %g, or not a number)", i,
                           (double)kMaxCoordinate);
            if (rm.hasUV) {
                v.u = rm.uv[2 * i];
                v.v = rm.uv[2 * i + 1];
            }
            out->vertices.push_back(v);
        }
        uint32_t matBase = (uint32_t)mats.size();
        if (rm.hasMaterials)
            for (const MatRef &r : rm.materials)
                mats.push_back(rd.Resolve(r));
        extra.clear();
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
                            if (out->vertices.size() >= kMaxMeshVertices)
                                rd.lx.Fail(rm.pos,
                                           "more than %u vertices; the mesh does not fit "
                                           "16-bit indices",
                                           kMaxMeshVertices);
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

} // namespace

// The parse of an X file in memory, not yet finished.
static Mesh *ParseX(const char *data, size_t size, const char *name,
                    std::vector<XMaterial> *materials, std::string *error)
{
    if (materials)
        materials->clear();
    Reader rd;
    Lexer &lx = rd.lx;
    lx.name = name ? name : "(memory)";
    lx.error = error;
    lx.begin = (const uint8_t *)data;
    lx.p = lx.begin;
    lx.end = lx.begin + size;
    Mesh *m = nullptr;
    try {
        if (size > 0xffffffffu)
            lx.Fail(0, "file too large");
        if (size < 16 || std::memcmp(data, "xof ", 4) != 0)
            lx.Fail(1, "not an X file (no 'xof ' header)");
        const char *format = data + 8, *floats = data + 12;
        if (std::memcmp(format, "tzip", 4) == 0 || std::memcmp(format, "bzip", 4) == 0)
            lx.Fail(1, "compressed X files are not supported");
        if (std::memcmp(format, "bin ", 4) == 0) {
            lx.binary = true;
        } else if (std::memcmp(format, "txt ", 4) != 0) {
            lx.Fail(1, "unknown X file format '%.4s'", format);
        }
        if (std::memcmp(floats, "0064", 4) == 0)
            lx.floatSize = 8;
        else if (std::memcmp(floats, "0032", 4) != 0)
            lx.Fail(lx.binary ? 12 : 1, "unknown float size '%.4s'", floats);
        lx.p += 16;
        rd.ParseTopLevel();
        if (rd.meshes.empty())
            lx.Fail(lx.Pos(), "the file holds no mesh");
        m = new Mesh;
        Merge(rd, m, materials);
    } catch (XError &) {
        delete m;
        if (materials)
            materials->clear();
        return nullptr;
    } catch (std::bad_alloc &) {
        delete m;
        if (materials)
            materials->clear();
        if (error)
            *error = std::string(lx.name) + ": out of memory";
        return nullptr;
    }
    return m;
}

Mesh *ReadMeshFromXMemory(const char *data, size_t size, const char *name,
                          std::vector<XMaterial> *materials, std::string *error)
{
    return ParseX(data, size, name, materials, error);
}

Mesh *ReadMeshFromX(const char *path, std::vector<XMaterial> *materials, std::string *error)
{
    FILE *f = std::fopen(path, "rb");
    if (!f) {
        if (error)
            *error = std::string(path) + ": cannot open: " + std::strerror(errno);
        return nullptr;
    }
    std::vector<char> data;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.insert(data.end(), buf, buf + n);
    bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) {
        if (error)
            *error = std::string(path) + ": read error";
        return nullptr;
    }
    return ParseX(data.data(), data.size(), path, materials, error);
}
