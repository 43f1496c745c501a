// dsound_sound.h -- the sound device on DirectSound 8
#pragma once

#include <string>

struct SoundDevice;

SoundDevice *DSoundOpen(std::string *why); // the default device; null and why if none opens
