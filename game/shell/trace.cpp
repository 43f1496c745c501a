// trace.cpp -- one JSON line per frame with the game's globals and its sound calls
#include "shell/trace.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "core/json.h"
#include "core/printable.h"
#include "platform/gfx.h"
#include "platform/system.h"
#include "shell/loop.h"
#include "stage/stage_frame.h"
#include "title/title.h"

// Writes the chosen globals and the frame's sound calls as one JSON object per line. TraceOpen
// picks entries from traceVars and opens the output; TraceFrame then reads the variables through
// the entries' pointers, builds the line in one shared string and writes it; TraceClose commits or
// discards the file. A null traceFile means no trace is running, and both TraceFrame and
// TraceClose check for it.
static OutputFile *traceFile;
static std::string tracePath;
static std::vector<const TraceVar *> traceSelected;
static std::string traceLine; // reused: no allocation once it has grown to a line's size

static void PutRaw(const char *s)
{
    traceLine.append(s);
}

static void PutInt(int v)
{
    JsonInt(&traceLine, v);
}

static void PutFloat(float v)
{
    JsonFloat(&traceLine, v);
}

static void PutFloats(const float *f, int n)
{
    JsonFloats(&traceLine, f, n);
}

// Reads three floats starting at x, so x, y and z must lie side by side in Vec3.
static void PutVec3(const Vec3 &v)
{
    PutFloats(&v.x, 3);
}

// Scenes are function pointers, written by name because an address would mean nothing to a reader
// of the trace.
static void PutScene(SceneFunc f)
{
    if (f == TitleFrame)
        PutRaw("\"TitleFrame\"");
    else if (f == StageFrame)
        PutRaw("\"StageFrame\"");
    else if (!f)
        PutRaw("null");
    else
        PutRaw("\"unknown\"");
}

static void PutLight(const Light &l)
{
    PutRaw("{\"Type\":");
    PutInt(l.Type);
    PutRaw(",\"Diffuse\":");
    PutFloats(&l.Diffuse.r, 4);
    PutRaw(",\"Position\":");
    PutVec3(l.Position);
    PutRaw(",\"Direction\":");
    PutVec3(l.Direction);
    PutRaw(",\"Range\":");
    PutFloat(l.Range);
    PutRaw(",\"Attenuation1\":");
    PutFloat(l.Attenuation1);
    traceLine.push_back('}');
}

// The kind alone decides how p is read, and the index is applied after the cast so that it steps
// by whole elements. A new TraceKind needs a case here, or its name would be followed by no value
// and the line would not be valid JSON.
static void PutOne(TraceKind kind, const void *p, int i)
{
    switch (kind) {
    case TR_INT:
        PutInt(((const int *)p)[i]);
        break;
    case TR_FLOAT:
        PutFloat(((const float *)p)[i]);
        break;
    case TR_VEC3:
        PutVec3(((const Vec3 *)p)[i]);
        break;
    case TR_MAT4:
        PutFloats(&((const Mat4 *)p)[i]._11, 16);
        break;
    case TR_SCENE:
        PutScene(((const SceneFunc *)p)[i]);
        break;
    case TR_LIGHT:
        PutLight(((const Light *)p)[i]);
        break;
    }
}

// Fields come out in the table's order, whatever the order of the names in only; a null or empty
// only selects the whole table.
bool TraceOpen(const char *path, const char *only)
{
    traceSelected.clear();
    for (const TraceVar *v = traceVars; v->name; v++) {
        bool keep = true;
        if (only && *only) {
            keep = false;
            size_t len = std::strlen(v->name);
            for (const char *s = only; *s;) {
                const char *comma = std::strchr(s, ',');
                size_t n = comma ? (size_t)(comma - s) : std::strlen(s);
                // Lengths are compared first so that a prefix does not match: in "jumping,stageNo"
                // the first item has n = 7, which fits jumping but not a name such as jump.
                if (n == len && std::strncmp(s, v->name, n) == 0)
                    keep = true;
                // Stepping over the name and then its comma moves s on even for an empty item, so
                // the loop ends.
                s += n;
                if (*s == ',')
                    s++;
            }
        }
        if (keep)
            traceSelected.push_back(v);
    }
    std::string why;
    traceFile = OutputOpen(path, &why);
    if (!traceFile) {
        std::fprintf(stderr, "quillmoor: %s: cannot write the trace: %s\n", Printable(path).c_str(),
                     why.c_str());
        return false;
    }
    tracePath = path;
    traceLine.reserve(1 << 16);
    return true;
}

void TraceFrame(int frame)
{
    if (!traceFile) {
        SoundLogClear(); // the log is per frame, traced or not
        return;
    }
    traceLine.clear();
    PutRaw("{\"frame\":");
    PutInt(frame);
    for (const TraceVar *v : traceSelected) {
        traceLine.append(",\"");
        traceLine.append(v->name);
        traceLine.append("\":");
        // A count of 0 gives a bare value, while a count of 1 would give an array of one element.
        if (v->count == 0) {
            PutOne(v->kind, v->ptr, 0);
        } else {
            traceLine.push_back('[');
            for (int i = 0; i < v->count; i++) {
                if (i)
                    traceLine.push_back(',');
                PutOne(v->kind, v->ptr, i);
            }
            traceLine.push_back(']');
        }
    }
    PutRaw(",\"sounds\":");
    const char *sounds = SoundLogJson();
    // Copied into the line before SoundLogClear below empties the log; a frame without sounds
    // still gets a valid empty array.
    PutRaw(sounds && *sounds ? sounds : "[]");
    traceLine.append("}\n");
    std::string why;
    if (!OutputWrite(traceFile, traceLine.data(), traceLine.size(), &why)) {
        // A trace with lines missing is no trace: none is left, and the exit says why.
        OutputError(tracePath, "cannot write the trace", why);
        OutputDiscard(traceFile);
        // Later frames now take the early return above, and TraceClose finds nothing to commit.
        traceFile = nullptr;
    }
    SoundLogClear();
}

void TraceClose(bool keep)
{
    if (!traceFile)
        return;
    std::string why;
    if (!keep)
        OutputDiscard(traceFile);
    else if (!OutputCommit(traceFile, &why))
        OutputError(tracePath, "cannot write the trace", why);
    // Makes a second close harmless: FatalRelease closes the trace before its message box, and
    // ReleaseAll closes it again.
    traceFile = nullptr;
}
