// content.h -- the content builder: every mesh, texture, picture and sound of the game
#pragma once

#include <string>

// Each writes its files under gameDir (XFile/, Texture/, Sound/); false on an I/O error.
bool BuildMeshes(const std::string &gameDir);
bool BuildTextures(const std::string &gameDir);
bool BuildSounds(const std::string &gameDir);

// The desktop icon, a size x size PNG at path (128: installed beside the menu entry).
bool BuildIcon(const std::string &path, int size = 128);
// The same picture as a Windows icon file (one 128 x 128 image, stored as PNG).
bool BuildIconIco(const std::string &pngPath, const std::string &icoPath);
