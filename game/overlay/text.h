// text.h -- the letters the content builder made (Texture/font.png and font.txt), and
// texts composed from them into pictures, once, for the screens to draw as sprites
#pragma once

#include <cstdint>
#include <string>

#include "core/image.h"
#include "platform/gfx.h"

enum { FACE_BODY, FACE_HEADING, FACE_COUNT };
enum { ICON_CANDLE_LIT, ICON_CANDLE_OUT, ICON_WHITE, ICON_COMPASS, ICON_COUNT };

// Reads the metrics and the picture; false with "file: line N: reason" in *error.
bool TextLoad(const char *metricsPath, const char *picturePath, std::string *error);
// The metrics alone, as the start-up's check of the content reads them.
bool TextCheckMetrics(const char *metricsPath, std::string *error);
// The metrics from text, for a picture of that size (-1: the size the text gives).
bool TextParseMetrics(const std::string &text, const char *name, int pictureWidth,
                      int pictureHeight, std::string *error);
void TextRelease();

int TextWidth(int face, const char *utf8); // pixels
int TextLineHeight(int face);
int TextAscent(int face);
SourceRect IconRect(int icon);
Texture *TextTexture(); // the letters' picture, for icons and letter sprites

// Blends the text into img with its pen at (x, baseline), the letters tinted by rgb.
void ComposeText(Image *img, int face, const char *utf8, int x, int baseline, uint32_t rgb);
// Letters asked for since the load that the picture lacks (each was set as "?").
int TextMissingLetters();
