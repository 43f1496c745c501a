// openal_sound.cpp -- the sound device on OpenAL Soft
//
// Each buffer is an AL buffer with its own source. The game's left-handed coordinates
// become OpenAL's right-handed ones by negating z, for sources and the listener alike.
// The browser build uses the same code on Emscripten's OpenAL, over Web Audio.
#include "platform/openal/openal_sound.h"

#include <AL/al.h>
#include <AL/alc.h>
#ifndef __EMSCRIPTEN__
#include <AL/alext.h>
#endif
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "platform/sound.h"

struct OpenALVoice {
    ALuint buffer, source;
    bool positioned;
    bool used;
};

struct OpenALSound : SoundDevice {
    ALCdevice *dev = nullptr;
    ALCcontext *ctx = nullptr;
    std::vector<OpenALVoice> voices; // handle = index + 1
    float rolloff = 1.0f;
    bool directChannels = false;

    ~OpenALSound() override
    {
        for (size_t i = 0; i < voices.size(); i++)
            ReleaseBuffer(int(i) + 1);
        alcMakeContextCurrent(nullptr);
        if (ctx)
            alcDestroyContext(ctx);
        if (dev)
            alcCloseDevice(dev);
    }

    OpenALVoice *Get(int buffer)
    {
        if (buffer <= 0 || buffer > int(voices.size()) || !voices[buffer - 1].used)
            return nullptr;
        return &voices[buffer - 1];
    }

    int CreateBuffer(const int16_t *samples, uint32_t frames, int channels, uint32_t rate,
                     bool positioned) override
    {
        if (frames == 0 || rate == 0 || channels < 1 || channels > 2 ||
            (positioned && channels != 1))
            return 0;
        uint64_t bytes = uint64_t(frames) * channels * 2;
        if (bytes > 0x7fffffff || rate > 0x7fffffff)
            return 0;
        // OpenAL pans unpositioned mono to the centre with equal power, 3 dB down on each
        // side; a plain buffer plays at its full level on both, so it goes in as stereo.
        std::vector<int16_t> stereo;
        if (!positioned && channels == 1) {
            stereo.resize(size_t(frames) * 2);
            for (uint32_t i = 0; i < frames; i++)
                stereo[2 * i] = stereo[2 * i + 1] = samples[i];
            samples = stereo.data();
            channels = 2;
            bytes *= 2;
            if (bytes > 0x7fffffff)
                return 0;
        }
        alGetError();
        OpenALVoice v = {0, 0, positioned, true};
        alGenBuffers(1, &v.buffer);
        if (alGetError() != AL_NO_ERROR)
            return 0;
        alBufferData(v.buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples,
                     ALsizei(bytes), ALsizei(rate));
        if (alGetError() == AL_NO_ERROR)
            alGenSources(1, &v.source);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &v.buffer);
            return 0;
        }
        alSourcei(v.source, AL_BUFFER, ALint(v.buffer));
        alSourcei(v.source, AL_LOOPING, AL_FALSE);
        if (positioned) {
            // The inverse distance law: minimum distance 1, no practical maximum.
            alSourcei(v.source, AL_SOURCE_RELATIVE, AL_FALSE);
            alSourcef(v.source, AL_REFERENCE_DISTANCE, 1.0f);
            alSourcef(v.source, AL_MAX_DISTANCE, 1e9f);
            alSourcef(v.source, AL_ROLLOFF_FACTOR, rolloff);
        } else {
            alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcef(v.source, AL_ROLLOFF_FACTOR, 0.0f);
            // Left to the left speaker and right to the right, not virtual speakers at +-30.
#ifdef AL_DIRECT_CHANNELS_SOFT
            if (directChannels)
                alSourcei(v.source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
#endif
        }
        alSource3f(v.source, AL_POSITION, 0, 0, 0);
        size_t i = 0;
        while (i < voices.size() && voices[i].used)
            i++;
        if (i == voices.size())
            voices.push_back(v);
        else
            voices[i] = v;
        return int(i) + 1;
    }

    void ReleaseBuffer(int buffer) override
    {
        OpenALVoice *v = Get(buffer);
        if (!v)
            return;
        alSourceStop(v->source);
        alSourcei(v->source, AL_BUFFER, 0);
        alDeleteSources(1, &v->source);
        alDeleteBuffers(1, &v->buffer);
        v->used = false;
    }

    static ALint State(const OpenALVoice *v)
    {
        ALint state = AL_STOPPED;
        alGetSourcei(v->source, AL_SOURCE_STATE, &state);
        return state;
    }

    void Play(int buffer) override
    {
        // alSourcePlay would restart a playing source; a paused one goes on where it stopped.
        OpenALVoice *v = Get(buffer);
        if (v && State(v) != AL_PLAYING)
            alSourcePlay(v->source);
    }

    void Stop(int buffer) override
    {
        OpenALVoice *v = Get(buffer);
        if (v && State(v) == AL_PLAYING)
            alSourcePause(v->source);
    }

    void SetCurrentPosition(int buffer, uint32_t frame) override
    {
        OpenALVoice *v = Get(buffer);
        if (!v)
            return;
        if (State(v) == AL_PLAYING) {
            alSourcei(v->source, AL_SAMPLE_OFFSET, ALint(frame));
            return;
        }
        alSourceRewind(v->source);
        if (frame)
            alSourcei(v->source, AL_SAMPLE_OFFSET, ALint(frame));
    }

    bool IsPlaying(int buffer) override
    {
        OpenALVoice *v = Get(buffer);
        return v && State(v) == AL_PLAYING;
    }

    void SetSourcePosition(int buffer, Vec3 p) override
    {
        OpenALVoice *v = Get(buffer);
        if (v && v->positioned)
            alSource3f(v->source, AL_POSITION, p.x, p.y, -p.z);
    }

    void SetGain(int buffer, float gain) override
    {
        if (OpenALVoice *v = Get(buffer))
            alSourcef(v->source, AL_GAIN, gain < 0 ? 0.0f : gain > 1 ? 1.0f : gain);
    }

    void SetListenerPosition(Vec3 p) override
    {
        alListener3f(AL_POSITION, p.x, p.y, -p.z);
    }

    void SetListenerOrientation(Vec3 front, Vec3 top) override
    {
        ALfloat at[6] = {front.x, front.y, -front.z, top.x, top.y, -top.z};
        alListenerfv(AL_ORIENTATION, at);
    }

    void SetRolloffFactor(float f) override
    {
        // A listener-wide factor in the game; OpenAL keeps one per source.
        rolloff = f;
        for (const OpenALVoice &v : voices)
            if (v.used && v.positioned)
                alSourcef(v.source, AL_ROLLOFF_FACTOR, f);
    }

    void FramePresented() override {}
};

// The sound libraries print their own lines while probing for a device; the game says in
// one line what came of it. ALSOFT_LOGLEVEL, set by someone looking into it, lets them through.
static int QuietStderr()
{
#ifdef __EMSCRIPTEN__
    return -1; // the browser's OpenAL prints nothing
#else
    if (getenv("ALSOFT_LOGLEVEL"))
        return -1;
    fflush(stderr);
    int saved = dup(2);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0)
        dup2(null, 2);
    if (null >= 0)
        close(null);
    return saved;
#endif
}

static void RestoreStderr(int saved)
{
    if (saved < 0)
        return;
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
}

SoundDevice *OpenALSoundOpen(std::string *why)
{
    int saved = QuietStderr();
    ALCdevice *dev = alcOpenDevice(nullptr);
    RestoreStderr(saved);
    if (!dev) {
        *why = "OpenAL found no sound device";
        return nullptr;
    }
    // Output mixed at 44.1 kHz; plain stereo panning, no head-related filters.
    ALCint attrs[5] = {ALC_FREQUENCY, 44100, 0, 0, 0};
#ifdef ALC_HRTF_SOFT
    if (alcIsExtensionPresent(dev, "ALC_SOFT_HRTF")) {
        attrs[2] = ALC_HRTF_SOFT;
        attrs[3] = ALC_FALSE;
    }
#endif
    saved = QuietStderr();
    ALCcontext *ctx = alcCreateContext(dev, attrs);
    RestoreStderr(saved);
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        *why = "OpenAL could not start mixing on the sound device";
        if (ctx)
            alcDestroyContext(ctx);
        alcCloseDevice(dev);
        return nullptr;
    }
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alDopplerFactor(1.0f);
    alListener3f(AL_POSITION, 0, 0, 0);
    ALfloat at[6] = {0, 0, -1, 0, 1, 0};
    alListenerfv(AL_ORIENTATION, at);
    OpenALSound *s = new OpenALSound;
    s->dev = dev;
    s->ctx = ctx;
    s->directChannels = alIsExtensionPresent("AL_SOFT_direct_channels");
    return s;
}
