// trace_reader.h -- reading the game's per-frame JSON trace back in tests
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/math.h"

// One JSON value; enough of JSON for the trace.
struct Json {
    enum Kind { Null, Number, String, Array, Object } kind = Null;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json> fields;

    const Json &operator[](const std::string &key) const;
    const Json &operator[](size_t i) const;
    float F() const { return (float)number; }
    int I() const { return (int)number; }
    Vec3 V() const { return {items.at(0).F(), items.at(1).F(), items.at(2).F()}; }
};

bool ParseJson(const std::string &text, Json *out, std::string *error);

// Every frame of a trace file, in order; empty with *error set when it cannot be read.
std::vector<Json> ReadTrace(const std::string &path, std::string *error);

// The sound calls of a frame's "sounds" field that name an operation and a slot.
int CountSoundCalls(const Json &frame, const std::string &op, const std::string &slot);
