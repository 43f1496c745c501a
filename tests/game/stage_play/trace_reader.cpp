// trace_reader.cpp -- reading the game's per-frame JSON trace back in tests
#include "trace_reader.h"

#include <cstdlib>
#include <fstream>

// Turns JSON text into a tree of Json values by recursive descent, and reads a trace file as one
// such tree per non-empty line. ReadTrace hands each line to ParseJson, which runs a Parser from
// the first byte; Value then calls itself for nested members and items. Lookups that find nothing
// give this shared null value, so chained indexing such as frame["sounds"][9][1] yields a null
// Json instead of throwing.
static const Json nullJson;

const Json &Json::operator[](const std::string &key) const
{
    auto it = fields.find(key);
    return it == fields.end() ? nullJson : it->second;
}

const Json &Json::operator[](size_t i) const
{
    return i < items.size() ? items[i] : nullJson;
}

namespace {

// Holds the text by reference, so the string must outlive the parser. A false return goes straight
// up through the callers, leaving p where parsing stopped.
struct Parser {
    const std::string &s;
    size_t p = 0;
    std::string error;

    explicit Parser(const std::string &text) : s(text) {}

    void Space()
    {
        while (p < s.size() && (s[p] == ' ' || s[p] == '\t' || s[p] == '\n' || s[p] == '\r'))
            p++;
    }
    bool Fail(const char *why)
    {
        // The first message wins, with p as its position: {"a" 1} gives "expected ':' at byte 5",
        // since the space has already been skipped.
        if (error.empty())
            error = std::string(why) + " at byte " + std::to_string(p);
        return false;
    }
    bool Str(std::string *out)
    {
        // At the end of the text s[p] reads the string's terminating null, so a missing key is
        // reported here too.
        if (s[p] != '"')
            return Fail("expected a string");
        p++;
        while (p < s.size() && s[p] != '"') {
            // Drops the backslash and keeps the character after it, so an escaped quote doesn't
            // end the string.
            if (s[p] == '\\' && p + 1 < s.size())
                p++;
            out->push_back(s[p++]);
        }
        if (p >= s.size())
            return Fail("unterminated string");
        p++;
        return true;
    }
    bool Value(Json *v)
    {
        Space();
        if (p >= s.size())
            return Fail("unexpected end");
        char c = s[p];
        if (c == '{') {
            v->kind = Json::Object;
            p++;
            Space();
            if (p < s.size() && s[p] == '}') {
                p++;
                return true;
            }
            for (;;) {
                Space();
                std::string key;
                if (!Str(&key))
                    return false;
                Space();
                if (p >= s.size() || s[p] != ':')
                    return Fail("expected ':'");
                p++;
                if (!Value(&v->fields[key]))
                    return false;
                Space();
                if (p < s.size() && s[p] == ',') {
                    p++;
                    continue;
                }
                if (p < s.size() && s[p] == '}') {
                    p++;
                    return true;
                }
                return Fail("expected ',' or '}'");
            }
        }
        if (c == '[') {
            v->kind = Json::Array;
            p++;
            Space();
            if (p < s.size() && s[p] == ']') {
                p++;
                return true;
            }
            for (;;) {
                // The item is added first and filled in place. Nested calls grow only the item's
                // own vectors, so the pointer to it stays valid.
                v->items.emplace_back();
                if (!Value(&v->items.back()))
                    return false;
                Space();
                if (p < s.size() && s[p] == ',') {
                    p++;
                    continue;
                }
                if (p < s.size() && s[p] == ']') {
                    p++;
                    return true;
                }
                return Fail("expected ',' or ']'");
            }
        }
        if (c == '"') {
            v->kind = Json::String;
            return Str(&v->text);
        }
        if (s.compare(p, 4, "null") == 0) {
            // The kind is left alone because a fresh Json is already Null.
            p += 4;
            return true;
        }
        // Booleans become the numbers 1 and 0, so I() and F() read them.
        if (s.compare(p, 4, "true") == 0 || s.compare(p, 5, "false") == 0) {
            v->kind = Json::Number;
            v->number = s[p] == 't';
            p += s[p] == 't' ? 4 : 5;
            return true;
        }
        char *end = nullptr;
        v->number = std::strtod(s.c_str() + p, &end);
        // strtod leaves end at the start when it finds no number.
        if (end == s.c_str() + p)
            return Fail("unexpected character");
        v->kind = Json::Number;
        p = end - s.c_str();
        return true;
    }
};

} // namespace

bool ParseJson(const std::string &text, Json *out, std::string *error)
{
    Parser ps(text);
    *out = Json{};
    if (!ps.Value(out)) {
        *error = ps.error;
        return false;
    }
    return true;
}

std::vector<Json> ReadTrace(const std::string &path, std::string *error)
{
    std::vector<Json> frames;
    std::ifstream in(path);
    if (!in) {
        *error = path + ": cannot be read";
        return frames;
    }
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Empty lines count too, so the number in an error matches the line in the file.
        n++;
        if (line.empty())
            continue;
        frames.emplace_back();
        if (!ParseJson(line, &frames.back(), error)) {
            *error = path + ":" + std::to_string(n) + ": " + *error;
            frames.clear();
            return frames;
        }
    }
    return frames;
}

int CountSoundCalls(const Json &frame, const std::string &op, const std::string &slot)
{
    int n = 0;
    // A frame without "sounds" gives the null value, whose empty items make the count 0.
    for (const Json &call : frame["sounds"].items)
        if (call[0].text == op && call[1].text == slot)
            n++;
    return n;
}
