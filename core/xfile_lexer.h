// xfile_lexer.h -- the X reader's tokens, text and binary alike
//
// Private to core/. Content files are outside input: the lexer never reads past the end,
// and a fault is sticky: it keeps the first message and from then on every token is the
// end of the file, so the reader winds down without reading further.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace xfile {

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

const char *KindName(TokKind k); // "a name", "'{'", ... for messages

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
    bool failed = false; // from the first fault on, every token is the end of the file

    // Writes "name: line N: why" (the first fault's only) and gives the end of the file.
    Token Fail(uint32_t pos, const char *fmt, ...) __attribute__((format(printf, 3, 4)));

    uint32_t Pos() const { return binary ? (uint32_t)(p - begin) : line; }
    size_t Left() const { return (size_t)(end - p); }

    Token Peek()
    {
        if (failed)
            return Token();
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

inline bool NameChar(uint8_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c >= 0x80; // exporters write local-code-page names
}

// [-]digits[.digits] to the nearest float, the common case without the general parse: the
// digits make an exact integer, one division by an exact power of ten rounds once to
// double, and the step to float is exact rounding too unless the double lies on a
// midpoint between floats (then false, and FloatFromChars decides).
inline bool QuickDecimal(const uint8_t *s, const uint8_t *e, float *out)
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

} // namespace xfile
