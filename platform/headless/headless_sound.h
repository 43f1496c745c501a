// headless_sound.h -- the sound device without a device: what each buffer does, for tests
//
// A buffer's playback advances by 1/60 s per presented frame; at its end it stops and
// goes back to its start. The read functions look at the open headless device and
// answer false / 0 / null for an unknown handle (an empty slot has handle 0).
#pragma once

#include <cstdint>
#include <vector>

#include "core/math.h"
#include "platform/headless/headless.h"

struct HeadlessSoundBuffer {
    bool playing;
    bool positioned;
    int channels;
    uint32_t samplesPerSec;
    uint32_t frames;
    uint64_t elapsed; // playback position in frames x 60 (one presented frame adds the rate)
    Vec3 position;    // 3-D source position, world units
    int playCount;    // times Play started it
    float gain;       // SetGain's, 1 unless set
    std::vector<int16_t> samples;
};

struct HeadlessListener {
    Vec3 position, front, top;
    float rolloff;
};

bool HeadlessSoundPlaying(int buffer);
uint32_t HeadlessSoundOffset(int buffer); // the sample frame playback has reached
Vec3 HeadlessSoundPosition(int buffer);
int HeadlessSoundPlayCount(int buffer);
const HeadlessSoundBuffer *HeadlessSoundInfo(int buffer);
const HeadlessListener *HeadlessSoundListener(); // null unless the headless device is open
