// texture.h -- the textures loaded for the whole run, and the texture loaders
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/image.h"

struct Texture;

extern Texture *texFire2, *texFire, *texFade, *texPushEnter, *texShade, *texTitle;

void LoadTextures();    // every texture of the table; a missing one warns and stays null
void ReleaseTextures(); // null again
void TextureFiles(std::vector<const char *> *files); // appends the table's files

// Reads a BMP or PNG file into RGBA8, from the read-ahead cache when it holds it.
// False, with "path: reason" in *error (when given), when it cannot.
bool LoadImageFile(const char *path, Image *out, std::string *error);

// The D3DX-style texture loaders: a missing or broken file warns and gives null.
Texture *CreateTextureFromFile(const char *path);
Texture *CreateTextureFromFileEx(const char *path, int width, int height, int filter,
                                 uint32_t colorKey);
