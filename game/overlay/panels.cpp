// panels.cpp -- plates, cards and sprites of the screens around the play
#include "overlay/panels.h"

#include <cmath>
#include <cstring>

#include "core/math.h"
#include "overlay/text.h"

// At the picture's own size: every device the game runs on takes textures of any size
// (OpenGL 3.3, WebGL 2, Direct3D 9 on Windows 10 and 11), and powers of two held the
// panels in up to twice the memory.
Sprite MakeSprite(const Image &img)
{
    Sprite s;
    s.width = img.width;
    s.height = img.height;
    s.texture = device->CreateTexture(img, img.width, img.height, FILTER_NONE, 0);
    return s;
}

void ReleaseSprite(Sprite &s)
{
    if (s.texture && device)
        device->ReleaseTexture(s.texture);
    s = Sprite();
}

// Only the band along the border needs the rounded box's distance; inside, every pixel is
// the same.
Image Plate(int width, int height, float opacity)
{
    Image img;
    img.width = width;
    img.height = height;
    img.rgba.resize((size_t)width * height * 4);
    const float r = 7.0f;
    const int band = 10; // wider than the corner's radius and the rim
    const uint8_t inside[4] = {14, 11, 26, (uint8_t)(255 * opacity)};
    for (int y = 0; y < height; y++) {
        bool edgeRow = y < band || y >= height - band;
        for (int x = 0; x < width; x++) {
            uint8_t *p = &img.rgba[((size_t)y * width + x) * 4];
            if (!edgeRow && x >= band && x < width - band) {
                std::memcpy(p, inside, 4);
                continue;
            }
            // Distance outside the rounded box, negative inside.
            float dx = std::fmax(std::fabs(x + 0.5f - width / 2.0f) - (width / 2.0f - r), 0.0f);
            float dy = std::fmax(std::fabs(y + 0.5f - height / 2.0f) - (height / 2.0f - r), 0.0f);
            float d = std::sqrt(dx * dx + dy * dy) - r;
            float cover = std::fmin(1.0f, std::fmax(0.0f, 0.5f - d));
            float rim = std::fmin(1.0f, std::fmax(0.0f, 1.0f - std::fabs(d + 1.5f)));
            float k = rim * 0.8f; // the rim's share of the colour
            p[0] = (uint8_t)(14 + k * (200 - 14));
            p[1] = (uint8_t)(11 + k * (160 - 11));
            p[2] = (uint8_t)(26 + k * (90 - 26));
            p[3] = (uint8_t)(255 * std::fmin(1.0f, cover * opacity + rim * cover * 0.3f));
        }
    }
    return img;
}

Image Card(const CardLine *lines, int count, int width)
{
    int height = 14;
    for (int i = 0; i < count; i++)
        height += TextLineHeight(lines[i].face);
    Image img = Plate(width, height);
    int y = 8;
    for (int i = 0; i < count; i++) {
        const CardLine &l = lines[i];
        int x = (width - TextWidth(l.face, l.text.c_str())) / 2;
        ComposeText(&img, l.face, l.text.c_str(), x, y + TextAscent(l.face) + 2, l.rgb);
        y += TextLineHeight(l.face);
    }
    return img;
}

Sprite TextSprite(int face, const std::string &text, uint32_t rgb)
{
    Image img;
    img.width = TextWidth(face, text.c_str()) + 4;
    img.height = TextLineHeight(face) + 2;
    img.rgba.assign((size_t)img.width * img.height * 4, 0);
    ComposeText(&img, face, text.c_str(), 2, TextAscent(face) + 1, rgb);
    return MakeSprite(img);
}

void DrawSprite(const Sprite &s, int x, int y, int alpha)
{
    if (!s.texture || alpha <= 0)
        return;
    device->SpriteSetTransform(MatrixTranslation((float)x, (float)y, 0));
    device->SpriteDraw(s.texture, {0, 0, s.width, s.height},
                       (uint32_t)(alpha > 255 ? 255 : alpha) << 24 | 0xFFFFFF);
}

void DrawIcon(int icon, int x, int y, int alpha)
{
    SourceRect r = IconRect(icon);
    device->SpriteSetTransform(MatrixTranslation((float)x, (float)y, 0));
    device->SpriteDraw(TextTexture(), r, (uint32_t)alpha << 24 | 0xFFFFFF);
}

// From the middle of the white icon.
void DrawBox(int x, int y, int w, int h, uint32_t argb)
{
    SourceRect r = IconRect(ICON_WHITE);
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    device->SpriteSetTransform(MatrixScaling((float)w, (float)h, 1) *
                               MatrixTranslation((float)x, (float)y, 0));
    device->SpriteDraw(TextTexture(), {cx, cy, cx + 1, cy + 1}, argb);
}
