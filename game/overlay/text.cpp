// text.cpp -- the overlay letters: their metrics, composing texts, drawing short ones
#include "overlay/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets/content_cache.h"
#include "assets/texture.h"
#include "core/math.h"
#include "core/text_lines.h"
#include "platform/system.h"

// Sets the overlay's texts from one picture of letters and a metrics file that tells where the
// letters and icons lie in it. TextLoad reads the picture, then TextParseMetrics fills the shared
// tables of faces and icons and checks them against the picture's size. ComposeText walks a UTF-8
// text, looks up a glyph for each code point and blends it from the picture in memory into an
// image; sprites draw from the copy on the device through TextTexture and IconRect. TextWidth uses
// the same lookup and pen steps as ComposeText, so both agree. The metrics must be parsed before a
// text is measured or composed.
struct Glyph {
    bool present;
    int x, y, w, h; // in the picture
    int left, top;  // from the pen on the baseline to the glyph's top-left
    int advance64;  // pen step, 1/64 pixel
};

struct Extra {
    int codepoint;
    Glyph glyph;
};

// ASCII letters are indexed by their code, the others found by binary search in extras. The first
// 32 entries of ascii stay absent, as TextParseMetrics refuses such codes.
struct Face {
    bool declared;
    int lineHeight, ascent;
    Glyph ascii[128];
    std::vector<Extra> extras; // the letters beyond ASCII the texts use, by code point
};
static const size_t kMaxExtras = 4096; // Japanese texts use a few hundred

static Face faces[FACE_COUNT];
static SourceRect icons[ICON_COUNT];
static bool iconSeen[ICON_COUNT];
// In the order of the icon numbers: the place of a name here is its index in icons.
static const char *const iconNames[ICON_COUNT] = {"candle_lit", "candle_out", "white", "compass"};
static Image atlas;           // the letters, for composing
static Texture *atlasTexture; // the same on the device, for sprites

static const size_t kMaxMetricsBytes = 64 * 1024;
// Counts lookups, not different letters: a text measured once and composed once adds 2 for one
// missing letter. Parsing metrics sets it back to 0.
static int missingLetters;

// ---------------------------------------------------------------------------
// Metrics

// Whole decimal numbers of the line after its keyword, each within [lo, hi].
static bool Numbers(const std::vector<std::string> &words, size_t from, int count, long lo, long hi,
                    long *out)
{
    // from is the number of words before the numbers, so a word too many or too few refuses the
    // line. out needs room for count values.
    if (words.size() != from + count)
        return false;
    for (int i = 0; i < count; i++) {
        const char *s = words[from + i].c_str();
        char *end;
        errno = 0;
        long v = std::strtol(s, &end, 10);
        // errno tells of an overflow, *end of text after the digits, and end == s of a word
        // without digits.
        if (errno || *end || end == s || v < lo || v > hi)
            return false;
        out[i] = v;
    }
    return true;
}

bool TextParseMetrics(const std::string &text, const char *name, int pictureWidth,
                      int pictureHeight, std::string *error)
{
    // The shared tables are emptied before the text is read, so after a failure they hold what was
    // parsed up to that line and nothing of an earlier load.
    for (Face &f : faces)
        f = Face();
    for (bool &seen : iconSeen)
        seen = false;
    missingLetters = 0;
    int lineNo = 0;
    bool sized = false;
    auto fail = [&](const std::string &why) {
        *error = std::string(name) + ": " +
                 (lineNo ? "line " + std::to_string(lineNo) + ": " : std::string()) + why;
        return false;
    };
    // Tests the far edges alone, so callers must have refused a negative x or y.
    auto inside = [&](long x, long y, long w, long h) {
        return x + w <= pictureWidth && y + h <= pictureHeight;
    };
    size_t pos = 0;
    std::string line;
    std::vector<std::string> words;
    while (NextLine(text.data(), text.size(), &pos, &line)) {
        lineNo++;
        // Numbers reads words through c_str(), which a NUL byte would cut short: "12", a NUL and
        // more text would pass as 12.
        if (line.find('\0') != std::string::npos)
            return fail("not a text file");
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        SplitWords(line, &words);
        if (words.empty())
            continue;
        long n[9];
        const std::string &key = words[0];
        if (key == "size") {
            if (!Numbers(words, 1, 2, 1, kMaxTextureSize, n))
                return fail("expected \"size WIDTH HEIGHT\"");
            if (pictureWidth < 0) { // no picture yet: the metrics on their own
                pictureWidth = (int)n[0];
                pictureHeight = (int)n[1];
            }
            // Without a picture the first size line has just set these and agrees with itself; a
            // second one must give the same size.
            if (n[0] != pictureWidth || n[1] != pictureHeight)
                return fail("the letters are for a " + std::to_string(n[0]) + "x" +
                            std::to_string(n[1]) + " picture; the picture is " +
                            std::to_string(pictureWidth) + "x" + std::to_string(pictureHeight));
            sized = true;
        } else if (key == "face") {
            if (words.size() != 6 || words[2] != "line" || words[4] != "ascent")
                return fail("expected \"face N line HEIGHT ascent PIXELS\"");
            std::vector<std::string> nums = {words[0], words[1], words[3], words[5]};
            if (!Numbers(nums, 1, 3, 0, 512, n) || n[0] >= FACE_COUNT || n[1] < 1 || n[2] > n[1])
                return fail("a face needs a number below " + std::to_string(FACE_COUNT) +
                            ", a line height of 1 to 512 and an ascent within it");
            faces[n[0]].declared = true;
            faces[n[0]].lineHeight = (int)n[1];
            faces[n[0]].ascent = (int)n[2];
        } else if (key == "glyph") {
            if (!sized)
                return fail("\"size\" must come first");
            // One wide range for nine different numbers: it leaves room for negative offsets and
            // for code points up to 0x10FFFF, the last of Unicode. The tests below narrow it
            // number by number.
            if (!Numbers(words, 1, 9, -4096, 0x10FFFF, n))
                return fail("expected \"glyph FACE CODEPOINT X Y W H LEFT TOP ADVANCE\"");
            if (n[0] < 0 || n[0] >= FACE_COUNT || !faces[n[0]].declared)
                return fail("glyph of a face not declared before it");
            // A width or height of 0 is allowed, since a space needs just its pen step. X and Y
            // are tested for a sign before inside relies on it. The advance is in 1/64 pixel, so
            // its limit is 256 pixels.
            if (n[1] < 32 || n[2] < 0 || n[3] < 0 || n[4] < 0 || n[4] > 256 || n[5] < 0 ||
                n[5] > 256 || !inside(n[2], n[3], n[4], n[5]) || n[6] < -256 || n[6] > 256 ||
                n[7] < -256 || n[7] > 256 || n[8] < 0 || n[8] > 256 * 64)
                return fail("glyph out of range or outside the picture");
            Glyph g = {true,      (int)n[2], (int)n[3], (int)n[4],
                       (int)n[5], (int)n[6], (int)n[7], (int)n[8]};
            Face &f = faces[n[0]];
            if (n[1] < 128) {
                f.ascii[n[1]] = g;
            } else {
                if (f.extras.size() == kMaxExtras)
                    return fail("too many letters beyond ASCII");
                f.extras.push_back({(int)n[1], g});
            }
        } else if (key == "icon") {
            if (!sized)
                return fail("\"size\" must come first");
            int which = -1;
            // The test of the word count covers a line with "icon" alone, which has no words[1] to
            // compare.
            for (int i = 0; words.size() > 1 && i < ICON_COUNT; i++)
                if (words[1] == iconNames[i])
                    which = i;
            if (which < 0 || !Numbers(words, 2, 4, 0, kMaxTextureSize, n) || n[2] == 0 ||
                n[3] == 0 || !inside(n[0], n[1], n[2], n[3]))
                return fail("expected \"icon NAME X Y W H\" with a known name, inside the picture");
            // From a corner and a size to four edges, the right and bottom ones just outside:
            // "icon white 10 20 16 24" gives 10, 20, 26, 44.
            icons[which] = {(int)n[0], (int)n[1], (int)(n[0] + n[2]), (int)(n[1] + n[3])};
            iconSeen[which] = true;
        } else {
            return fail("unknown line \"" + key + "\"");
        }
    }
    // The errors below concern the whole file, and with 0 here fail leaves the line number out.
    lineNo = 0;
    // Sorted for the search; of a letter given twice the last one counts.
    for (Face &f : faces) {
        std::stable_sort(f.extras.begin(), f.extras.end(),
                         [](const Extra &a, const Extra &b) { return a.codepoint < b.codepoint; });
        // The stable sort kept the file's order among equal code points, and this walk from the
        // end erases the earlier of two equal neighbours. For a letter given as a, b, c it erases
        // b, then a, and c stays.
        for (size_t i = f.extras.size(); i > 1; i--)
            if (f.extras[i - 1].codepoint == f.extras[i - 2].codepoint)
                f.extras.erase(f.extras.begin() + (ptrdiff_t)(i - 2));
    }
    // GlyphOf falls back on "?" without testing that it is present, so a face without one must not
    // pass.
    for (int i = 0; i < FACE_COUNT; i++)
        if (!faces[i].declared || !faces[i].ascii[(int)'?'].present ||
            !faces[i].ascii[(int)' '].present)
            return fail("face " + std::to_string(i) +
                        " or its letters \"?\" and \" \" are missing");
    for (int i = 0; i < ICON_COUNT; i++)
        if (!iconSeen[i])
            return fail(std::string("the icon \"") + iconNames[i] + "\" is missing");
    return true;
}

// The metrics file's text; false with "path: reason".
static bool ReadMetrics(const char *path, std::string *text, std::string *error)
{
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadInputFile(path, kMaxMetricsBytes, &bytes, &why)) {
        *error = std::string(path) + ": " + why;
        return false;
    }
    text->assign(bytes.begin(), bytes.end());
    return true;
}

bool TextCheckMetrics(const char *metricsPath, std::string *error)
{
    std::string text;
    // The sizes of -1 make the first size line stand in for the picture. The check parses into the
    // same tables that measuring and composing use, so it replaces what they held.
    return ReadMetrics(metricsPath, &text, error) &&
           TextParseMetrics(text, metricsPath, -1, -1, error);
}

bool TextLoad(const char *metricsPath, const char *picturePath, std::string *error)
{
    TextRelease();
    // Read ahead with the other pictures, or read now.
    std::vector<Image> noMips;
    if (!TakeCachedImage(picturePath, &atlas, &noMips) &&
        !LoadImageFile(picturePath, &atlas, error))
        return false;
    // The metrics come after the picture, whose size is needed to check the size line and the
    // rectangles.
    std::string text;
    if (!ReadMetrics(metricsPath, &text, error) ||
        !TextParseMetrics(text, metricsPath, atlas.width, atlas.height, error))
        return false;
    if (device)
        atlasTexture = device->CreateTexture(atlas, atlas.width, atlas.height, FILTER_NONE, 0);
    // Without a device no texture was made either, and the load fails with this same message.
    if (!atlasTexture) {
        *error = std::string(picturePath) + ": the device refused the picture";
        return false;
    }
    return true;
}

void TextRelease()
{
    // With the device gone there is nothing to return the texture to, and the pointer is just
    // dropped. The metrics stay, so TextWidth still measures, while ComposeText does nothing on an
    // empty atlas.
    if (atlasTexture && device)
        device->ReleaseTexture(atlasTexture);
    atlasTexture = nullptr;
    atlas = Image();
}

// ---------------------------------------------------------------------------
// Setting texts

// The next code point of a UTF-8 text; a broken sequence gives '?'.
static int NextCodepoint(const char **s)
{
    const unsigned char *p = (const unsigned char *)*s;
    // The high bits of the first byte give the length: 110 starts two bytes, 1110 three, 11110
    // four. Any other byte from 0x80 up cannot start a letter and is skipped alone.
    int c = p[0], len = c < 0x80         ? 1
                        : (c >> 5) == 6  ? 2
                        : (c >> 4) == 14 ? 3
                        : (c >> 3) == 30 ? 4
                                         : 0;
    if (len == 0) {
        *s += 1;
        return '?';
    }
    // The mask keeps the first byte's share of the value, and each further byte adds six bits. The
    // minus sign E2 88 92 gives 2, then 0x88, then 0x2212.
    int cp = len == 1 ? c : c & (0x7F >> len);
    for (int i = 1; i < len; i++) {
        // Stops at the byte that does not continue the letter and leaves it for the next call. The
        // closing NUL fails this test too, so a text cut off inside a letter is not read past its
        // end.
        if ((p[i] & 0xC0) != 0x80) {
            *s += i;
            return '?';
        }
        cp = cp << 6 | (p[i] & 0x3F);
    }
    *s += len;
    return cp;
}

static const Glyph &GlyphOf(const Face &f, int cp)
{
    if (cp >= 0 && cp < 128 && f.ascii[cp].present)
        return f.ascii[cp];
    // Needs extras sorted by code point without duplicates, as TextParseMetrics leaves them. An
    // absent ASCII letter comes here too, finds nothing and ends as "?".
    auto it = std::lower_bound(f.extras.begin(), f.extras.end(), cp,
                               [](const Extra &e, int c) { return e.codepoint < c; });
    if (it != f.extras.end() && it->codepoint == cp)
        return it->glyph;
    missingLetters++;
    return f.ascii[(int)'?'];
}

int TextWidth(int face, const char *utf8)
{
    const Face &f = faces[face];
    int pen = 0;
    for (const char *s = utf8; *s;)
        pen += GlyphOf(f, NextCodepoint(&s)).advance64;
    // Summed in 1/64 pixel and rounded up once at the end: three letters of 600 make 1800, which
    // is 28.125 pixels, so 29.
    return (pen + 63) / 64;
}

int TextLineHeight(int face)
{
    return faces[face].lineHeight;
}

int TextAscent(int face)
{
    return faces[face].ascent;
}

SourceRect IconRect(int icon)
{
    return icons[icon];
}

int TextMissingLetters()
{
    return missingLetters;
}

Texture *TextTexture()
{
    return atlasTexture;
}

// "Over" in straight alpha of one texel of the letters' picture, tinted; in integers, as
// start-up composes a few hundred thousand of them.
static void BlendTexel(Image *img, int x, int y, const uint8_t *src, const int tint[3])
{
    // Clips at the image's borders, so a text may hang over them. Leaving on an alpha of 0 also
    // keeps out above 0 for the division below.
    if (x < 0 || y < 0 || x >= img->width || y >= img->height || src[3] == 0)
        return;
    uint8_t *d = &img->rgba[((size_t)y * img->width + x) * 4];
    // keep is what shows of the old texel under the new one. Alpha 128 over an opaque texel gives
    // keep 127 and out 255; a tinted 200 over 10 then gives (200 * 128 + 10 * 127 + 127) / 255 =
    // 105. Over a clear texel keep is 0 and the letter's colour stays undimmed. Adding out / 2
    // rounds to the nearest.
    int a = src[3], keep = d[3] * (255 - a) / 255, out = a + keep;
    for (int c = 0; c < 3; c++)
        d[c] = (uint8_t)((src[c] * tint[c] / 255 * a + d[c] * keep + out / 2) / out);
    d[3] = (uint8_t)out;
}

// Clips the target alone: r must lie inside the atlas, which holds for glyphs checked by
// TextParseMetrics against this picture. rgb is 0xRRGGBB.
static void BlendRect(Image *img, const SourceRect &r, int x, int y, uint32_t rgb)
{
    const int tint[3] = {(int)(rgb >> 16 & 255), (int)(rgb >> 8 & 255), (int)(rgb & 255)};
    for (int sy = r.top; sy < r.bottom; sy++)
        for (int sx = r.left; sx < r.right; sx++)
            BlendTexel(img, x + sx - r.left, y + sy - r.top,
                       &atlas.rgba[((size_t)sy * atlas.width + sx) * 4], tint);
}

void ComposeText(Image *img, int face, const char *utf8, int x, int baseline, uint32_t rgb)
{
    if (atlas.rgba.empty())
        return;
    const Face &f = faces[face];
    // The pen keeps its 1/64 pixels from letter to letter and is cut to whole pixels just for
    // placing, so the errors do not add up. From x 2 with steps of 600 the letters start at 2, 11
    // and 20.
    int pen = x * 64;
    for (const char *s = utf8; *s;) {
        const Glyph &g = GlyphOf(f, NextCodepoint(&s));
        SourceRect r = {g.x, g.y, g.x + g.w, g.y + g.h};
        BlendRect(img, r, pen / 64 + g.left, baseline + g.top, rgb);
        pen += g.advance64;
    }
}
