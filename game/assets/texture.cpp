// texture.cpp -- the texture loaders: pictures read ahead or read now, placed by the device
#include "assets/texture.h"

#include <cstdio>
#include <new>

#include "assets/content_cache.h"
#include "core/printable.h"
#include "platform/gfx.h"
#include "platform/system.h"
#include "shell/fatal.h"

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
    // The title shows the 640 x 480 in the file's top-left; the rows below 512 are never
    // drawn, and would hold 2 MB of the device's memory for the whole run.
    {&texTitle, "Texture/title.png", 1024, 512, FILTER_NONE, 0},
};

void LoadTextures()
{
    for (const TextureFile &t : textureTable)
        *t.texture = CreateTextureFromFileEx(t.path, t.width, t.height, t.filter, t.colorKey);
}

void ReleaseTextures()
{
    for (const TextureFile &t : textureTable) {
        ReleaseTextureFile(*t.texture);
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
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadInputFile(path, kMaxPictureFileBytes, &bytes, &why)) {
        if (error)
            *error = std::string(path) + ": " + why;
        return false;
    }
    return LoadImageMemory(bytes.data(), bytes.size(), path, out, error);
}

// Each file's warning once: the ten materials that name a missing texture say it once.
static std::vector<std::string> warned;

void TextureSaid(const char *path)
{
    warned.push_back(path);
}

void TextureWarning(const char *path, const std::string &error)
{
    for (const std::string &w : warned)
        if (w == path)
            return;
    warned.push_back(path);
    std::fprintf(stderr, "quillmoor: warning: texture %s\n", Printable(error).c_str());
}

static bool OutOfMemory(const std::string &why)
{
    return why.size() >= 13 && why.compare(why.size() - 13, 13, "out of memory") == 0;
}

Texture *CreateTextureFromFileEx(const char *path, int width, int height, int filter,
                                 uint32_t colorKey)
{
    if (!device) {
        TextureWarning(path, std::string(path) + ": no device");
        return nullptr;
    }
    Texture *t = nullptr;
    std::string why;
    try {
        // A picture read ahead is handed over, and goes once the device has its own.
        Image img;
        std::vector<Image> mips;
        if (!TakeCachedImage(path, &img, &mips) && !LoadImageFile(path, &img, &why)) {
            if (OutOfMemory(why))
                FatalError(why.c_str());
            TextureWarning(path, why);
            return nullptr;
        }
        if (width <= 0 || height <= 0) { // the file's own size
            width = img.width;
            height = img.height;
        }
        t = device->CreateTexture(img, width, height, filter, colorKey,
                                  mips.empty() ? nullptr : &mips);
    } catch (const std::bad_alloc &) {
        FatalError((std::string(path) + ": out of memory").c_str());
    }
    if (!t)
        TextureWarning(path, std::string(path) + ": the device refused the texture");
    return t;
}

// The mesh textures on the device, by file.
struct SharedTexture {
    std::string path;
    Texture *texture;
    int users;
};
static std::vector<SharedTexture> shared;

Texture *CreateTextureFromFile(const char *path)
{
    for (SharedTexture &s : shared)
        if (s.path == path) {
            s.users++;
            return s.texture;
        }
    Texture *t = CreateTextureFromFileEx(path, 0, 0, FILTER_NONE | MIP_CHAIN, 0);
    if (t)
        shared.push_back({path, t, 1});
    return t;
}

void ReleaseTextureFile(Texture *t)
{
    if (!t)
        return;
    for (size_t i = 0; i < shared.size(); i++) {
        if (shared[i].texture != t)
            continue;
        if (--shared[i].users > 0)
            return;
        shared.erase(shared.begin() + (ptrdiff_t)i);
        break;
    }
    if (device)
        device->ReleaseTexture(t);
}
