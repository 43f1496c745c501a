// json.h -- numbers as the trace and the sound log write them into their JSON lines
#pragma once

#include <cstdint>
#include <string>

void JsonInt(std::string *out, int64_t v);
// The shortest text that reads back as the same float; null for NaN and the infinities,
// which JSON has not.
void JsonFloat(std::string *out, float v);
void JsonFloats(std::string *out, const float *v, int n); // [a,b,...]
