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

// Reads a BMP or PNG file into RGBA8: a regular file, opened without waiting, of at most
// kMaxPictureFileBytes. False, with "path: reason" in *error (when given), when it cannot.
bool LoadImageFile(const char *path, Image *out, std::string *error);

// The D3DX-style texture loaders, taking the picture from the read-ahead cache when it
// holds it. A missing or broken file gives null and a warning, said once per file; a
// failed allocation stops the game (FatalError).
Texture *CreateTextureFromFileEx(const char *path, int width, int height, int filter,
                                 uint32_t colorKey);
// A mesh's texture: the file's own size with a mip chain. Every mesh naming the same
// file shares one texture, so each picture is on the device once.
Texture *CreateTextureFromFile(const char *path);
void ReleaseTextureFile(Texture *t); // a texture of either loader; shared ones when unused
// The warning the loaders give for a file, once per file: "texture path: reason".
void TextureWarning(const char *path, const std::string &error);
// The file's fault was told already (the start-up message): the loaders say no more of it.
void TextureSaid(const char *path);
