// xfile.cpp -- the X-file reader: a file's header, then its objects read and merged
//
// Content files are outside input, so every count is checked against what is left of
// the file before anything is sized by it, nesting is bounded, and every loop consumes
// input or stops at the first fault, whose message names the file, the place and why.
#include <cstring>
#include <new>
#include <string>

#include "core/mesh.h"
#include "core/xfile_reader.h"

using namespace xfile;

// The parse of an X file in memory, not yet finished.
static Mesh *ParseX(const char *data, size_t size, const char *name,
                    std::vector<XMaterial> *materials, std::string *error)
{
    if (materials)
        materials->clear();
    Lexer lx;
    lx.name = name ? name : "(memory)";
    lx.error = error;
    lx.begin = (const uint8_t *)data;
    lx.p = lx.begin;
    lx.end = lx.begin + size;
    Objects objs;
    Mesh *m = nullptr;
    try {
        if (size > kMaxXFileBytes)
            lx.Fail(0, "too large: %llu bytes, at most %u MB", (unsigned long long)size,
                    (unsigned)(kMaxXFileBytes >> 20));
        else if (size < 16 || std::memcmp(data, "xof ", 4) != 0)
            lx.Fail(1, "not an X file (no 'xof ' header)");
        if (!lx.failed) {
            const char *format = data + 8, *floats = data + 12;
            if (std::memcmp(format, "tzip", 4) == 0 || std::memcmp(format, "bzip", 4) == 0)
                lx.Fail(1, "compressed X files are not supported");
            else if (std::memcmp(format, "bin ", 4) == 0)
                lx.binary = true;
            else if (std::memcmp(format, "txt ", 4) != 0)
                lx.Fail(1, "unknown X file format '%.4s'", format);
            if (std::memcmp(floats, "0064", 4) == 0)
                lx.floatSize = 8;
            else if (std::memcmp(floats, "0032", 4) != 0)
                lx.Fail(lx.binary ? 12 : 1, "unknown float size '%.4s'", floats);
        }
        if (!lx.failed) {
            lx.p += 16;
            ReadObjects(lx, &objs);
        }
        if (!lx.failed && objs.meshes.empty())
            lx.Fail(lx.Pos(), "the file holds no mesh");
        if (!lx.failed) {
            m = new Mesh;
            Merge(lx, objs, m, materials);
        }
    } catch (std::bad_alloc &) {
        // The counts are checked against the file's size, so this is the machine's limit.
        lx.failed = true;
        if (error)
            *error = std::string(lx.name) + ": out of memory";
    }
    if (lx.failed) {
        delete m;
        if (materials)
            materials->clear();
        return nullptr;
    }
    return m;
}

Mesh *ReadMeshFromXMemory(const char *data, size_t size, const char *name,
                          std::vector<XMaterial> *materials, std::string *error)
{
    return ParseX(data, size, name, materials, error);
}
