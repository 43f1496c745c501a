// printable.cpp -- escaping what a terminal would act on
#include "core/printable.h"

// The length of the UTF-8 sequence at s (at most n bytes there), or 0 when it is none, or
// a C1 control.
static size_t Utf8Length(const unsigned char *s, size_t n)
{
    unsigned c = s[0];
    size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (len == 0 || len > n)
        return 0;
    for (size_t i = 1; i < len; i++)
        if ((s[i] & 0xC0) != 0x80)
            return 0;
    unsigned c1 = s[1];
    if ((c == 0xC2 && c1 < 0xA0) ||  // U+0080..U+009F
        (c == 0xE0 && c1 < 0xA0) ||  // overlong
        (c == 0xED && c1 >= 0xA0) || // surrogates
        (c == 0xF0 && c1 < 0x90) ||  // overlong
        (c == 0xF4 && c1 >= 0x90))   // past U+10FFFF
        return 0;
    return len;
}

std::string Printable(const std::string &text)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    const unsigned char *s = (const unsigned char *)text.data();
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
        unsigned c = s[i];
        if (c >= 0x20 && c < 0x7F) {
            out += (char)c;
            i++;
            continue;
        }
        size_t len = c >= 0x80 ? Utf8Length(s + i, n - i) : 0;
        if (len) {
            out.append((const char *)s + i, len);
            i += len;
            continue;
        }
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
        i++;
    }
    return out;
}
