// openal_sound.h -- the sound device on OpenAL Soft
#pragma once

struct SoundDevice;

SoundDevice *OpenALSoundOpen(const char **why); // the default device; null and why if none opens
