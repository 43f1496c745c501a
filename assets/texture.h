// texture.h -- the texture loaders: pictures from files, read ahead or read now
#pragma once

#include <cstdint>

#include "core/image.h"

struct Texture;

// Reads a BMP or PNG file into RGBA8, from the read-ahead cache when it holds it.
// False, with a reason in *why, when it cannot.
bool LoadImageFile(const char *path, Image *out, const char **why);

// The D3DX-style texture loaders: a missing or broken file warns and gives null.
Texture *CreateTextureFromFile(const char *path);
Texture *CreateTextureFromFileEx(const char *path, int width, int height, int filter,
                                 uint32_t colorKey);
