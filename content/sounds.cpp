// sounds.cpp -- the music and the sound effects
#include "content/content.h"

bool BuildSounds(const std::string &) { return true; }
