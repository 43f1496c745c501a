// dsound_sound.h -- the sound device on DirectSound 8
#pragma once

struct SoundDevice;

SoundDevice *DSoundOpen(const char **why); // the default device; null and why if none opens
