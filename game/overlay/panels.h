// panels.h -- what the screens around the play are made of: texts composed once into
// pictures on dark plates, drawn as sprites, and a few boxes and icons drawn as they are
#pragma once

#include <cstdint>
#include <string>

#include "core/image.h"
#include "platform/gfx.h"

// The colours of the texts.
constexpr uint32_t kKeyColor = 0xFFD98A;  // key names
constexpr uint32_t kTextColor = 0xEEEAF6; // everything else
constexpr uint32_t kHintColor = 0xFFB070; // a heading of a column, a hint

struct Sprite {
    Texture *texture = nullptr;
    int width = 0, height = 0;
};

Sprite MakeSprite(const Image &img);
void ReleaseSprite(Sprite &s);
// A dark translucent plate with rounded corners and a thin warm rim; opacity of its inside.
Image Plate(int width, int height, float opacity = 0.66f);

// A card: lines of text, each centred, on a plate.
struct CardLine {
    int face;
    uint32_t rgb;
    std::string text;
};
Image Card(const CardLine *lines, int count, int width);
// One line of text on a clear picture just large enough for it.
Sprite TextSprite(int face, const std::string &text, uint32_t rgb);

// Between SpriteBegin and SpriteEnd.
void DrawSprite(const Sprite &s, int x, int y, int alpha);
void DrawIcon(int icon, int x, int y, int alpha);
void DrawBox(int x, int y, int w, int h, uint32_t argb); // one colour
