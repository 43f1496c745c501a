// sound.h -- the sound device: static buffers played once, their 3-D sources, the listener
//
// One backend per platform (platform/openal: OpenAL Soft, Emscripten's OpenAL in the
// browser; platform/dsound: DirectSound 8) and the headless twin (platform/headless: no
// device; time passes by presented frames). The game holds the open one in
// `soundDevice`; null means no device, and then the game is silent.
//
// Coordinates are the game's: world units, left-handed (x right, y up, z forward).
// A positioned buffer is heard from the listener with gain 1 / (1 + rolloff * (d - 1))
// for d >= 1 (gain 1 nearer); a plain buffer plays at full gain with no position.
#pragma once

#include <cstdint>

#include "core/math.h"

struct SoundDevice {
    virtual ~SoundDevice() {}

    // A static buffer holding the whole sound: 16-bit signed samples, channels interleaved.
    // Positioned buffers are mono. Stopped at its start. Returns a handle > 0, or 0 if refused.
    virtual int CreateBuffer(const int16_t *samples, uint32_t frames, int channels,
                             uint32_t samplesPerSec, bool positioned) = 0;
    virtual void ReleaseBuffer(int buffer) = 0;

    virtual void Play(int buffer) = 0; // once from the current position; nothing if playing
    virtual void Stop(int buffer) = 0; // keeps the position
    virtual void SetCurrentPosition(int buffer, uint32_t frame) = 0; // 0 rewinds
    virtual bool IsPlaying(int buffer) = 0;                          // false after its end or Stop
    virtual void SetSourcePosition(int buffer, Vec3 p) = 0; // positioned buffers; default origin
    // The player's volume: scales the buffer's level by gain (0 silent .. 1, the default)
    // on top of the distance gain; kept through Play, Stop and rewinds until set again.
    virtual void SetGain(int buffer, float gain) = 0;

    virtual void SetListenerPosition(Vec3 p) = 0;
    virtual void SetListenerOrientation(Vec3 front, Vec3 top) = 0;
    virtual void SetRolloffFactor(float f) = 0; // for every positioned buffer

    virtual void FramePresented() = 0; // 1/60 s passes (headless clock)
};

extern SoundDevice *soundDevice;
