// headless_sound.cpp -- the sound device without a device; time passes by presented frames
#include "platform/headless/headless_sound.h"

#include <cstddef>

#include "platform/headless/headless.h"
#include "platform/sound.h"

// Simulates playback with integer counters, without audio output or a clock. Buffers live in slots
// addressed by handle, and Get turns a handle into its slot or null, so operations on a bad handle
// have no effect. Each FramePresented moves the playing buffers on and stops those that reach
// their end. The free functions at the bottom read the most recently opened device through one
// static pointer, set by its constructor and cleared by its destructor.
struct HeadlessSound;
static HeadlessSound *headlessSound; // the open one, for the read functions

struct HeadlessSound : SoundDevice {
    std::vector<HeadlessSoundBuffer> buffers; // handle = index + 1
    // Runs parallel to buffers; false marks a free slot that CreateBuffer may hand out again.
    std::vector<bool> used;
    HeadlessListener listener = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1.0f};

    HeadlessSound() { headlessSound = this; }
    ~HeadlessSound() override
    {
        // A device opened later has taken the pointer over, and closing this one must not clear
        // it.
        if (headlessSound == this)
            headlessSound = nullptr;
    }

    HeadlessSoundBuffer *Get(int buffer)
    {
        // The range is checked before used is indexed. The result points into a vector, so a later
        // CreateBuffer may invalidate it.
        if (buffer <= 0 || buffer > int(buffers.size()) || !used[buffer - 1])
            return nullptr;
        return &buffers[buffer - 1];
    }

    int CreateBuffer(const int16_t *samples, uint32_t frames, int channels, uint32_t rate,
                     bool positioned) override
    {
        // A positioned sound must be mono. A rate of zero is refused because playback would then
        // never advance to its end.
        if (frames == 0 || rate == 0 || channels < 1 || channels > 2 ||
            (positioned && channels != 1))
            return 0;
        // Takes the lowest free slot before growing: with handles 1 and 3 in use, the next is 2. A
        // released handle can therefore come to name a different buffer.
        size_t i = 0;
        while (i < used.size() && used[i])
            i++;
        if (i == used.size()) {
            buffers.emplace_back();
            used.push_back(false);
        }
        HeadlessSoundBuffer &b = buffers[i];
        b = HeadlessSoundBuffer{};
        b.positioned = positioned;
        b.channels = channels;
        b.samplesPerSec = rate;
        b.frames = frames;
        // A frame holds one sample per channel, so 100 stereo frames copy 200 samples.
        b.samples.assign(samples, samples + size_t(frames) * channels);
        b.gain = 1.0f;
        used[i] = true;
        return int(i) + 1;
    }

    void ReleaseBuffer(int buffer) override
    {
        if (HeadlessSoundBuffer *b = Get(buffer)) {
            *b = HeadlessSoundBuffer{};
            used[buffer - 1] = false;
        }
    }

    void Play(int buffer) override
    {
        HeadlessSoundBuffer *b = Get(buffer);
        // Playing a buffer that already plays neither restarts nor counts it. Stop leaves the
        // position alone, so a Play after it resumes from there.
        if (b && !b->playing) {
            b->playing = true;
            b->playCount++;
        }
    }

    void Stop(int buffer) override
    {
        if (HeadlessSoundBuffer *b = Get(buffer))
            b->playing = false;
    }

    void SetCurrentPosition(int buffer, uint32_t frame) override
    {
        HeadlessSoundBuffer *b = Get(buffer);
        // A position at or past the end is ignored, not clamped. Frame 100 is stored as 6000, in
        // the units FramePresented adds.
        if (b && frame < b->frames)
            b->elapsed = uint64_t(frame) * 60;
    }

    bool IsPlaying(int buffer) override
    {
        HeadlessSoundBuffer *b = Get(buffer);
        return b && b->playing;
    }

    void SetSourcePosition(int buffer, Vec3 p) override
    {
        HeadlessSoundBuffer *b = Get(buffer);
        if (b && b->positioned)
            b->position = p;
    }

    void SetGain(int buffer, float gain) override
    {
        if (HeadlessSoundBuffer *b = Get(buffer))
            b->gain = gain;
    }

    void SetListenerPosition(Vec3 p) override { listener.position = p; }
    void SetListenerOrientation(Vec3 front, Vec3 top) override
    {
        listener.front = front;
        listener.top = top;
    }
    void SetRolloffFactor(float f) override { listener.rolloff = f; }

    void FramePresented() override
    {
        for (size_t i = 0; i < buffers.size(); i++) {
            HeadlessSoundBuffer &b = buffers[i];
            if (!used[i] || !b.playing)
                continue;
            // The scale of 60 keeps this exact where a rate does not divide evenly. A 441-frame
            // buffer at 22050 Hz ends at 26460: the first present brings it to 22050, the second
            // to 44100, which stops and rewinds it.
            b.elapsed += b.samplesPerSec;
            if (b.elapsed >= uint64_t(b.frames) * 60) {
                b.playing = false;
                b.elapsed = 0;
            }
        }
    }
};

SoundDevice *HeadlessSoundOpen(std::string *)
{
    return new HeadlessSound;
}

const HeadlessSoundBuffer *HeadlessSoundInfo(int buffer)
{
    return headlessSound ? headlessSound->Get(buffer) : nullptr;
}

bool HeadlessSoundPlaying(int buffer)
{
    const HeadlessSoundBuffer *b = HeadlessSoundInfo(buffer);
    return b && b->playing;
}

uint32_t HeadlessSoundOffset(int buffer)
{
    const HeadlessSoundBuffer *b = HeadlessSoundInfo(buffer);
    // The division drops the fraction: one present at 22050 Hz gives frame 367, not 367.5.
    return b ? uint32_t(b->elapsed / 60) : 0;
}

Vec3 HeadlessSoundPosition(int buffer)
{
    const HeadlessSoundBuffer *b = HeadlessSoundInfo(buffer);
    return b ? b->position : Vec3{0, 0, 0};
}

int HeadlessSoundPlayCount(int buffer)
{
    const HeadlessSoundBuffer *b = HeadlessSoundInfo(buffer);
    return b ? b->playCount : 0;
}

const HeadlessListener *HeadlessSoundListener()
{
    return headlessSound ? &headlessSound->listener : nullptr;
}
