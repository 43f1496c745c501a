// content.h -- the content builder: every mesh, texture, picture and sound of the game
#pragma once

#include <string>

// Each writes its files under gameDir (XFile/, Texture/, Sound/); false on an I/O error.
bool BuildMeshes(const std::string &gameDir);
bool BuildTextures(const std::string &gameDir);
bool BuildSounds(const std::string &gameDir);

// The desktop icon under dir: icons/NxN/apps/quillmoor.png in each of the icon theme's
// sizes (installed under share/icons/hicolor), quillmoor-192.png and quillmoor-512.png for
// the page's manifest, and quillmoor.ico with the sizes Windows picks from, built into
// quillmoor.exe.
bool BuildIcons(const std::string &dir);
