// image.h -- the RGBA canvas the builder paints on, and its PNG and BMP writers
#pragma once

#include <string>
#include <vector>

struct Color {
    float r, g, b;
};

inline Color operator+(Color a, Color b)
{
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
inline Color operator-(Color a, Color b)
{
    return {a.r - b.r, a.g - b.g, a.b - b.b};
}
inline Color operator*(Color a, float s)
{
    return {a.r * s, a.g * s, a.b * s};
}
inline Color operator*(Color a, Color b)
{
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}
inline Color Mix(Color a, Color b, float t)
{
    return a + (b - a) * t;
}
// 0xRRGGBB
inline Color Hex(unsigned rgb)
{
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f};
}

// Floats 0..1, straight (not premultiplied) alpha, rows top to bottom.
struct Image {
    int width = 0, height = 0;
    std::vector<float> rgba;
    float *At(int x, int y) { return &rgba[((size_t)y * width + x) * 4]; }
    const float *At(int x, int y) const { return &rgba[((size_t)y * width + x) * 4]; }
};

Image NewImage(int width, int height, Color fill, float alpha = 1.0f);
void SetPixel(Image &img, int x, int y, Color c, float alpha = 1.0f);
Color GetPixel(const Image &img, int x, int y);
// "over" compositing of c at coverage a; pixels outside the canvas are ignored
void BlendPixel(Image &img, int x, int y, Color c, float a);

// The channel value a writer stores: rounded, clamped to 0..255.
unsigned char ToByte(float v);

bool WritePng(const std::string &path, const Image &img); // 8-bit RGBA
bool WriteBmp(const std::string &path, const Image &img); // 24-bit, alpha dropped
