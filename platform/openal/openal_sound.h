// openal_sound.h -- the sound device on OpenAL Soft
#pragma once

#include <string>

struct SoundDevice;

SoundDevice *OpenALSoundOpen(std::string *error); // the default device; null and why if none
