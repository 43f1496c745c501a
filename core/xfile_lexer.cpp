// xfile_lexer.cpp -- the X reader's tokens: text and binary, numbers, the first fault
#include "core/xfile_lexer.h"

#include <cstdarg>
#include <cstdio>

#include "core/float_text.h"

namespace xfile {

// Turns the bytes of an X file into tokens, by one route for text and one for binary, both giving
// the same Token kinds. The routes share the cursor p, which moves towards end; the text route
// also counts lines, and the binary one remembers between calls how much of a list is still to be
// handed out. Names and strings point into the input instead of being copied, so the bytes must
// outlive the tokens. Faults go through Fail, which keeps the first one, and KindName supplies the
// wording for a kind.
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

// Records the first fault; later calls change nothing, so the message names the cause and not what
// followed from it. pos is a byte offset or a line number, depending on binary. The result is the
// same default Token that marks the end of input, so callers tell the two apart by failed.
Token Lexer::Fail(uint32_t pos, const char *fmt, ...)
{
    if (failed)
        return Token();
    failed = true;
    char why[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(why, sizeof why, fmt, ap);
    va_end(ap);
    char where[64];
    std::snprintf(where, sizeof where, binary ? "byte offset %u" : "line %u", pos);
    if (error)
        *error = std::string(name) + ": " + where + ": " + why;
    // Clears the look-ahead mark, so a token peeked at before the fault no longer counts as
    // pending.
    hasPeek = false;
    return Token();
}

// Skips blanks and comments, then chooses the token by its first character. Numbers are tried
// before names because a name may start with digits.
Token Lexer::NextText()
{
    for (;;) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) {
            if (*p == '\n')
                line++;
            p++;
        }
        // A comment stops short of its '\n', which the blank loop then counts on the next pass.
        if (p < end && (*p == '#' || (*p == '/' && p + 1 < end && p[1] == '/'))) {
            while (p < end && *p != '\n')
                p++;
            continue;
        }
        break;
    }
    Token t;
    // Taken after the blanks and before the token, so a string that spans lines is reported where
    // it starts.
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
        // The slice leaves out both quotes. A backslash has no special meaning: the next '"' ends
        // the string.
        const uint8_t *s = ++p;
        while (p < end && *p != '"') {
            if (*p == '\n')
                line++;
            p++;
        }
        if (p == end)
            return Fail(t.pos, "unterminated string");
        t.kind = T_STRING;
        t.str = (const char *)s;
        t.len = (uint32_t)(p - s);
        p++;
        return t;
    }
    if (c == '<') {
        // The scan gives up at a line end or after 64 bytes, so a missing '>' can't swallow the
        // rest of the file. The slice keeps both brackets.
        const uint8_t *s = p;
        while (p < end && *p != '>' && *p != '\n' && p - s < 64)
            p++;
        if (p == end || *p != '>')
            return Fail(t.pos, "malformed GUID");
        p++;
        t.kind = T_GUID;
        t.str = (const char *)s;
        t.len = (uint32_t)(p - s);
        return t;
    }
    // A sign or a point starts a number only when digits follow: "-5", "-.5" and ".5" do, a lone
    // "-" doesn't.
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
            // q looks ahead so that p moves only if the exponent has a digit: "1e5" becomes a
            // float, while "3e" leaves p on the 'e' for the name test below.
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
        // '-' and '.' end a number instead of making it a name, so "1.5-2" gives 1.5 and then -2.
        if (p < end && NameChar(*p) && *p != '-' && *p != '.') {
            // A name that starts with digits, as some exporters write.
            if (frac || *s == '-' || *s == '+')
                return Fail(t.pos, "malformed number");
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
                // Tested after every digit, so v can't overflow 64 bits: 4294967295 passes and
                // 4294967296 fails. The sign is applied later, so the same bound holds for
                // negative numbers.
                if (v > 0xffffffffLL)
                    return Fail(t.pos, "integer too large");
            }
            t.kind = T_INT;
            t.ival = neg ? -v : v;
            // Integers fill fval as well, rounded where a float can't hold them: 16777217 becomes
            // 16777216.
            t.fval = (float)t.ival;
            return t;
        }
        float f = 0.0f;
        if (!FloatFromChars((const char *)digits, (const char *)p, &f))
            return Fail(t.pos, "malformed number");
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
    return Fail(t.pos, "unexpected character 0x%02x", c);
}

// A list gives no token of its own: its header sets listLeft and listFloats, and each pass or
// later call takes one element until listLeft is 0.
Token Lexer::NextBinary()
{
    Token t;
    for (;;) {
        t.pos = Pos();
        // Elements need no length check here because the list header was accepted only if all of
        // them fit in the file.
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
                // The low half comes first in the file, and the declaration reads lo before hi;
                // 1.0 arrives as 0 and then 0x3ff00000.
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
            return Fail(t.pos, "truncated token");
        uint16_t tok = (uint16_t)(p[0] | p[1] << 8);
        p += 2;
        switch (tok) {
        case 1: // name
        case 2: // string
        {
            if (Left() < 4)
                return Fail(t.pos, "truncated %s", tok == 1 ? "name" : "string");
            uint32_t n = U32();
            // Compared with the bytes left before p moves, so p can't pass end.
            if (n > Left())
                return Fail(t.pos, "%s of %u bytes runs past the end of the file",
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
                return Fail(t.pos, "truncated integer");
            t.kind = T_INT;
            t.ival = U32();
            t.fval = (float)t.ival;
            return t;
        case 5:
            if (Left() < 16)
                return Fail(t.pos, "truncated GUID");
            // The 16 bytes are skipped, and str and len stay unset, unlike for a GUID in text.
            p += 16;
            t.kind = T_GUID;
            return t;
        case 6:
        case 7: {
            if (Left() < 4)
                return Fail(t.pos, "truncated list");
            uint32_t n = U32();
            size_t elem = tok == 6 ? 4 : (size_t)floatSize;
            // The product is taken in 64 bits: 0x40000001 elements of 4 bytes would wrap to 4 in
            // 32 bits and pass.
            if ((uint64_t)n * elem > Left())
                return Fail(t.pos, "list of %u elements runs past the end of the file", n);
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
            // These codes carry no data, so only their two bytes are consumed.
            if ((tok >= 12 && tok <= 18) || (tok >= 40 && tok <= 52)) {
                t.kind = T_OTHER;
                return t;
            }
            return Fail(t.pos, "unknown binary token %u", tok);
        }
    }
}

} // namespace xfile
