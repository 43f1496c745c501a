// text_test.cpp -- the overlay letters' metrics file: what it refuses, and the built one
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "overlay/text.h"

namespace {

const std::string kGood = "size 64 32\n"
                          "face 0 line 20 ascent 14\n"
                          "face 1 line 30 ascent 22\n"
                          "glyph 0 32 0 0 0 0 0 0 300\n"
                          "glyph 0 63 1 1 8 14 -1 -13 500\n"
                          "glyph 1 32 0 0 0 0 0 0 400\n"
                          "glyph 1 63 10 1 12 20 -1 -20 700\n"
                          "icon candle_lit 30 0 10 20\n"
                          "icon candle_out 40 0 10 20\n"
                          "icon white 50 0 4 4\n"
                          "icon compass 56 0 4 4\n";

TEST(TextMetrics, BrokenLinesAreRefusedByFileLineAndReason)
{
    // The out-of-range glyphs each break one limit of the 64x32 picture: x 60 plus width 8 ends at
    // 68, y 20 plus height 14 ends at 34, and the last has -5 as its final value. The size line
    // takes 11 characters with its newline, so substr(11) drops exactly that line. The text with a
    // NUL byte is built with its length, 13, because a plain literal would stop at the NUL.
    struct Case {
        std::string text;
        const char *why; // the start of the message
    } cases[] = {
        {kGood, ""},
        {"# comments and blank lines\n\n" + kGood, ""},
        {"size 64 64\n" + kGood.substr(11),
         "font.txt: line 1: the letters are for a 64x64 picture"},
        {kGood + "glyph 0 65 60 0 8 14 0 -13 500\n", "font.txt: line 12: glyph out of range"},
        {kGood + "glyph 0 65 0 20 8 14 0 -13 500\n", "font.txt: line 12: glyph out of range"},
        {kGood + "glyph 0 65 0 0 8 14 0 -13 -5\n", "font.txt: line 12: glyph out of range"},
        {kGood + "glyph 0 65 0 0 8\n", "font.txt: line 12: expected \"glyph"},
        {kGood + "glyph 2 65 0 0 8 14 0 -13 500\n",
         "font.txt: line 12: glyph of a face not declared"},
        {kGood + "glyph 0 65 x 0 8 14 0 -13 500\n", "font.txt: line 12: expected \"glyph"},
        {kGood + "icon torch 0 0 4 4\n", "font.txt: line 12: expected \"icon NAME"},
        {kGood + "icon white 62 0 4 4\n", "font.txt: line 12: expected \"icon NAME"},
        {kGood + "kerning 1 2\n", "font.txt: line 12: unknown line \"kerning\""},
        {kGood + "face 5 line 20 ascent 14\n", "font.txt: line 12: a face needs"},
        {kGood + "face 0 line 20 ascent 40\n", "font.txt: line 12: a face needs"},
        {"glyph 0 32 0 0 0 0 0 0 300\n", "font.txt: line 1: \"size\" must come first"},
        {kGood.substr(0, kGood.find("glyph 1 63")), "font.txt: face 1 or its letters"},
        {kGood.substr(0, kGood.find("icon white")), "font.txt: the icon \"white\" is missing"},
        {kGood.substr(0, kGood.find("icon compass")), "font.txt: the icon \"compass\" is missing"},
        {std::string("size 64 32\n\0\n", 13), "font.txt: line 2: not a text file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        bool ok = TextParseMetrics(c.text, "font.txt", 64, 32, &error);
        // An empty reason marks a text that must be accepted; the error is then printed only if
        // parsing fails.
        if (!*c.why) {
            EXPECT_TRUE(ok) << error;
            continue;
        }
        EXPECT_FALSE(ok);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and the rest of the message may change freely.
        EXPECT_EQ(error.rfind(c.why, 0), 0u) << error;
    }
}

TEST(TextMetrics, TheBuiltLettersHaveEverySignTheScreensUse)
{
    // The two paths below are relative to the game folder.
    ASSERT_EQ(chdir(QM_GAME_DIR), 0);
    std::string error;
    // No device: the letters are read and parsed, the picture is not uploaded.
    EXPECT_FALSE(TextLoad("Texture/font.txt", "Texture/font.png", &error));
    EXPECT_NE(error.find("the device refused"), std::string::npos) << error;
    const char *signs = "Stage 1 · The Hall — ← ↑ → ↓ − + ± [ ] 0:07.25";
    EXPECT_GT(TextWidth(FACE_HEADING, signs), TextWidth(FACE_BODY, signs));
    // Measuring counts the signs it has no letter for, so zero after both widths means that both
    // faces have the whole string.
    EXPECT_EQ(TextMissingLetters(), 0);
    TextWidth(FACE_BODY, "\xE2\x98\x83"); // a snowman: not among them
    EXPECT_EQ(TextMissingLetters(), 1);
    TextRelease();
}

} // namespace
