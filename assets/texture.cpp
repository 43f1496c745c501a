// texture.cpp -- the texture loaders: pictures read ahead or read now, placed by the device
#include "assets/texture.h"

#include <cstdio>

#include "assets/content_cache.h"
#include "platform/gfx.h"

Texture *texFire2, *texFire, *texFade, *texPushEnter, *texShade, *texTitle;

struct TextureFile {
    Texture **texture;
    const char *path;
    int width, height, filter;
    uint32_t colorKey; // ARGB; 0 for none
};

// Loaded at start-up and released at shutdown in this order.
static const TextureFile textureTable[] = {
    {&texFire2, "Texture/fire2.bmp", 256, 256, FILTER_NONE, 0},
    {&texFire, "Texture/fire.bmp", 256, 256, FILTER_NONE, 0},
    {&texFade, "Texture/fade.bmp", 256, 256, FILTER_NONE, 0},
    {&texPushEnter, "Texture/PUSH ENTER.png", 512, 64, FILTER_NONE, 0},
    {&texShade, "Texture/shade.bmp", 32, 32, FILTER_POINT, 0xFF1E1E1E}, // that grey is see-through
    {&texTitle, "Texture/title.png", 1024, 1024, FILTER_NONE, 0},
};

void LoadTextures()
{
    // Each slot is overwritten without a release, so a second call needs ReleaseTextures before
    // it.
    for (const TextureFile &t : textureTable)
        *t.texture = CreateTextureFromFileEx(t.path, t.width, t.height, t.filter, t.colorKey);
}

void ReleaseTextures()
{
    for (const TextureFile &t : textureTable) {
        if (*t.texture && device)
            device->ReleaseTexture(*t.texture);
        *t.texture = nullptr;
    }
}

void TextureFiles(std::vector<const char *> *files)
{
    for (const TextureFile &t : textureTable)
        files->push_back(t.path);
}

bool LoadImageFile(const char *path, Image *out, std::string *error)
{
    if (const Image *cached = CachedImage(path)) {
        *out = *cached;
        return true;
    }
    return ReadImageFile(path, out, error);
}

Texture *CreateTextureFromFileEx(const char *path, int width, int height, int filter,
                                 uint32_t colorKey)
{
    // A picture read ahead is used in place, without a copy.
    Image decoded;
    const std::vector<Image> *mips = nullptr;
    const Image *cached = CachedImage(path, &mips);
    std::string error;
    if (!cached && !ReadImageFile(path, &decoded, &error)) {
        std::fprintf(stderr, "quillmoor: warning: texture %s\n", error.c_str());
        return nullptr;
    }
    const Image &img = cached ? *cached : decoded;
    if (width <= 0 || height <= 0) { // the file's own size
        width = img.width;
        height = img.height;
    }
    if (width > kMaxTextureSize || height > kMaxTextureSize) {
        std::fprintf(stderr, "quillmoor: warning: texture %s: size %dx%d out of range\n", path,
                     width, height);
        return nullptr;
    }
    if (!device) {
        std::fprintf(stderr, "quillmoor: warning: texture %s: no device\n", path);
        return nullptr;
    }
    return device->CreateTexture(img, width, height, filter, colorKey, mips);
}

Texture *CreateTextureFromFile(const char *path)
{
    // The file's own size; mipmapped, as meshes' textures are seen from afar.
    return CreateTextureFromFileEx(path, 0, 0, FILTER_NONE | MIP_CHAIN, 0);
}
