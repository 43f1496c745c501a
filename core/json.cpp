// json.cpp -- numbers as the trace and the sound log write them into their JSON lines
#include "core/json.h"

#include <charconv>
#include <cmath>

#include "core/float_text.h"

void JsonInt(std::string *out, int64_t v)
{
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out->append(buf, r.ptr);
}

void JsonFloat(std::string *out, float v)
{
    if (!std::isfinite(v)) {
        out->append("null");
        return;
    }
    char buf[32];
    out->append(buf, FloatToChars(buf, v));
}

void JsonFloats(std::string *out, const float *v, int n)
{
    out->push_back('[');
    for (int i = 0; i < n; i++) {
        if (i)
            out->push_back(',');
        JsonFloat(out, v[i]);
    }
    out->push_back(']');
}
