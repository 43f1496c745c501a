// meshes.cpp -- the stages, props and the dragon as X files
#include "content/content.h"

bool BuildMeshes(const std::string &) { return true; }
