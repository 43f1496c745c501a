// trace.h -- one JSON line per frame with the game's globals and its sound calls
#pragma once

enum TraceKind { TR_INT, TR_FLOAT, TR_VEC3, TR_MAT4, TR_SCENE, TR_LIGHT };

struct TraceVar {
    const char *name;
    TraceKind kind;
    const void *ptr;
    int count; // 0: a single value; n: an array of n
};

extern const TraceVar traceVars[]; // every traced field (game_state.cpp), then a null name

bool TraceOpen(const char *path, const char *only); // only: comma-separated names or null
void TraceFrame(int frame);                         // writes the line of a finished frame
void TraceClose(bool keep = true); // kept: put in place; else the file is left as it was
