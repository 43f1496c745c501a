// texture.cpp -- the texture loaders: pictures read ahead or read now, placed by the device
#include "assets/texture.h"

#include <cstdio>

#include "assets/content_cache.h"
#include "platform/gfx.h"

bool LoadImageFile(const char *path, Image *out, const char **why)
{
    if (const Image *cached = CachedImage(path)) {
        *out = *cached;
        return true;
    }
    return ReadImageFile(path, out, why);
}

Texture *CreateTextureFromFileEx(const char *path, int width, int height, int filter,
                                 uint32_t colorKey)
{
    // A picture read ahead is used in place, without a copy.
    Image decoded;
    const std::vector<Image> *mips = nullptr;
    const Image *cached = CachedImage(path, &mips);
    const char *why = "";
    if (!cached && !ReadImageFile(path, &decoded, &why)) {
        std::fprintf(stderr, "quillmoor: warning: texture \"%s\": %s\n", path, why);
        return nullptr;
    }
    const Image &img = cached ? *cached : decoded;
    if (width <= 0 || height <= 0) { // the file's own size
        width = img.width;
        height = img.height;
    }
    if (width > kMaxTextureSize || height > kMaxTextureSize) {
        std::fprintf(stderr, "quillmoor: warning: texture \"%s\": size %dx%d out of range\n", path,
                     width, height);
        return nullptr;
    }
    if (!device) {
        std::fprintf(stderr, "quillmoor: warning: texture \"%s\": no device\n", path);
        return nullptr;
    }
    return device->CreateTexture(img, width, height, filter, colorKey, mips);
}

Texture *CreateTextureFromFile(const char *path)
{
    // The file's own size; mipmapped, as meshes' textures are seen from afar.
    return CreateTextureFromFileEx(path, 0, 0, FILTER_NONE | MIP_CHAIN, 0);
}
