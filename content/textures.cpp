// textures.cpp -- the tiling textures, the title picture, the fire atlases
#include "content/content.h"

bool BuildTextures(const std::string &) { return true; }
