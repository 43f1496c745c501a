// sound.cpp -- the game's sound slots, their loaders, and the per-frame log of sound calls
#include "audio/sound.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/wave_file.h"
#include "platform/sound.h"

// Keeps one slot per game sound and writes each call on a slot or the listener into a JSON log
// before trying the device, so the log reads the same whether or not anything can be heard.
// Loading decodes a wave file into a shared 16-bit sample buffer and hands it to the device, which
// returns the buffer handle kept in the slot. A slot holds a nonzero handle only while the device
// exists, which is why the playback calls test just the slot. The player's volume and pause go
// around the log.
SoundDevice *soundDevice;

// Buffer 0 means nothing is loaded. The name goes into the log without escaping, so it must hold
// no quote or backslash.
SoundSlot sndBgm = {"sndBgm", 0, false, 0};
SoundSlot sndStart = {"sndStart", 0, false, 0};
SoundSlot sndFire1A = {"sndFire1A", 0, true, 0};
SoundSlot sndFire1B = {"sndFire1B", 0, true, 0};
SoundSlot sndWalk1 = {"sndWalk1", 0, true, 0};
SoundSlot sndWalk2 = {"sndWalk2", 0, true, 0};
SoundSlot sndDoor1 = {"sndDoor1", 0, true, 0};
SoundSlot sndDoor2 = {"sndDoor2", 0, true, 0};
SoundSlot sndBfall = {"sndBfall", 0, true, 0};
SoundSlot sndJump = {"sndJump", 0, true, 0};
SoundSlot sndFire[10] = {
    {"sndFire[0]", 0, true, 0}, {"sndFire[1]", 0, true, 0}, {"sndFire[2]", 0, true, 0},
    {"sndFire[3]", 0, true, 0}, {"sndFire[4]", 0, true, 0}, {"sndFire[5]", 0, true, 0},
    {"sndFire[6]", 0, true, 0}, {"sndFire[7]", 0, true, 0}, {"sndFire[8]", 0, true, 0},
    {"sndFire[9]", 0, true, 0},
};

// Volume, pause and shutdown reach slots only through this table, so a new slot has to be added
// here too. The position in it is also the index into heldByPause.
static SoundSlot *const allSlots[] = {
    &sndBgm,     &sndStart,   &sndFire1A,  &sndFire1B,  &sndWalk1,   &sndWalk2,   &sndDoor1,
    &sndDoor2,   &sndBfall,   &sndJump,    &sndFire[0], &sndFire[1], &sndFire[2], &sndFire[3],
    &sndFire[4], &sndFire[5], &sndFire[6], &sndFire[7], &sndFire[8], &sndFire[9],
};

// ---------------------------------------------------------------------------
// The log: "[" followed by the frame's entries; the closing "]" is added when read.

static std::string soundLog = "[";
// True while the closing "]" of the whole log is in place, put there by SoundLogJson.
static bool logClosed;

// Starts an entry and leaves it open for arguments; LogClose must follow. After Play on sndJump
// the log reads [["Play","sndJump"] with the outer bracket still open.
static void LogOpen(const char *op, const char *name)
{
    // Reading the log closed it, so that bracket comes off before more entries go in.
    if (logClosed) {
        soundLog.pop_back();
        logClosed = false;
    }
    // A size of 1 is the bare "[", where a comma would break the JSON.
    if (soundLog.size() > 1)
        soundLog += ',';
    soundLog += "[\"";
    soundLog += op;
    soundLog += "\",\"";
    soundLog += name;
    soundLog += '"';
}

static void LogFloat(float f)
{
    soundLog += ',';
    if (!std::isfinite(f)) {
        soundLog += "null"; // JSON has no NaN or infinity
        return;
    }
    char text[32];
    // Gives the shortest text that reads back as the same float, whatever the locale: 0.1f becomes
    // 0.1.
    auto r = std::to_chars(text, text + sizeof text, f);
    soundLog.append(text, r.ptr);
}

// Adds a nested array as one argument: (1, 0, 2.5) becomes ,[1,0,2.5].
static void LogVec(Vec3 v)
{
    soundLog += ",[";
    size_t mark = soundLog.size();
    LogFloat(v.x);
    soundLog.erase(mark, 1); // the comma LogFloat put first
    LogFloat(v.y);
    LogFloat(v.z);
    soundLog += ']';
}

static void LogUint(uint32_t u)
{
    char text[16];
    auto r = std::to_chars(text, text + sizeof text, u);
    soundLog += ',';
    soundLog.append(text, r.ptr);
}

static void LogString(const char *s)
{
    soundLog += ",\"";
    for (; *s; s++) {
        // Unsigned, so that bytes from 0x80 up are not negative and taken for control characters
        // below.
        unsigned char c = static_cast<unsigned char>(*s);
        if (c == '"' || c == '\\') {
            soundLog += '\\';
            soundLog += char(c);
        } else if (c < 0x20) {
            char esc[8];
            snprintf(esc, sizeof esc, "\\u%04x", c);
            soundLog += esc;
        } else {
            soundLog += char(c);
        }
    }
    soundLog += '"';
}

static void LogClose()
{
    soundLog += ']';
}

// Can be called repeatedly without adding a second bracket. The pointer holds only until the next
// logged call or clear.
const char *SoundLogJson()
{
    if (!logClosed) {
        soundLog += ']';
        logClosed = true;
    }
    return soundLog.c_str();
}

void SoundLogClear()
{
    soundLog.resize(1); // keeps "[" and the capacity
    logClosed = false;
}

// ---------------------------------------------------------------------------
// The player's volume and pause, straight to the device: the game never sees them.

static float effectsGain = 1.0f, musicGain = 1.0f;
// Which slots the pause itself stopped, in the order of allSlots.
static bool heldByPause[sizeof allSlots / sizeof allSlots[0]];

static float GainOf(const SoundSlot &slot)
{
    return &slot == &sndBgm ? musicGain : effectsGain;
}

// The gains are stored even with no device or no buffers, since Load applies them to buffers made
// later.
void SoundSetVolumes(float effects, float music)
{
    effectsGain = effects;
    musicGain = music;
    if (!soundDevice)
        return;
    for (SoundSlot *slot : allSlots)
        if (slot->buffer)
            soundDevice->SetGain(slot->buffer, GainOf(*slot));
}

void SoundPauseAll(bool pause)
{
    if (!soundDevice)
        return;
    size_t i = 0;
    for (SoundSlot *slot : allSlots) {
        bool &held = heldByPause[i++];
        if (pause) {
            // A sound that was already silent is not marked, so resuming does not start it.
            held = slot->buffer && soundDevice->IsPlaying(slot->buffer);
            if (held)
                soundDevice->Stop(slot->buffer); // keeps the position
        } else if (held) {
            held = false;
            if (slot->buffer)
                soundDevice->Play(slot->buffer); // from where it stopped
        }
    }
}

// ---------------------------------------------------------------------------
// Loading

static void Warn(const char *path, const char *why)
{
    fprintf(stderr, "quillmoor: %s: %s; the sound stays silent\n", path, why);
}

static std::vector<uint8_t> fileBytes; // reused between loads
static std::vector<int16_t> samples;

// File samples are little-endian, so only on such a machine can their bytes be used as int16_t
// unchanged.
static const bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Converts n frames of file samples into `samples`.
static void DecodeSamples(const uint8_t *p, uint32_t n, int inChannels, int outChannels, int bits,
                          bool flt)
{
    // The common stereo-to-mono case gets its own loop, free of the per-sample format tests. The
    // sum is taken in int, where two 16-bit values cannot overflow.
    if (bits == 16 && inChannels == 2 && outChannels == 1) {
        for (uint32_t i = 0; i < n; i++, p += 4) {
            int l = int16_t(uint16_t(p[0] | p[1] << 8)), r = int16_t(uint16_t(p[2] | p[3] << 8));
            samples[i] = int16_t((l + r) / 2);
        }
        return;
    }
    int bytesPerSample = bits / 8;
    for (uint32_t i = 0; i < n; i++) {
        int v[2];
        for (int c = 0; c < inChannels; c++, p += bytesPerSample) {
            if (flt) {
                float x;
                memcpy(&x, p, 4);
                // NaN, the only value unequal to itself, becomes silence. Clamping comes before
                // scaling so that the result fits 16 bits: 1.0 gives 32767 and 2.5 does too.
                x = x != x ? 0.0f : x < -1.0f ? -1.0f : x > 1.0f ? 1.0f : x;
                v[c] = int(lrintf(x * 32767.0f));
            } else if (bits == 8) {
                // Eight-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and
                // 255 becomes 32512.
                v[c] = (int(p[0]) - 128) * 256;
            } else {
                // The top 16 bits of a little-endian signed sample.
                v[c] = int16_t(uint16_t(p[bytesPerSample - 2] | p[bytesPerSample - 1] << 8));
            }
        }
        if (outChannels == 1 && inChannels == 2)
            samples[i] = int16_t((v[0] + v[1]) / 2);
        else
            for (int c = 0; c < outChannels; c++)
                samples[size_t(i) * outChannels + c] = int16_t(v[c]);
    }
}

// Reads the whole data chunk and turns it into 16-bit samples, mono when asked.
static bool DecodeWave(const char *path, bool mono, uint32_t *frames, int *channels, uint32_t *rate,
                       uint16_t *blockAlign)
{
    WaveFile wf;
    if (wf.Open(path) != WAVE_OK) {
        Warn(path, wf.error);
        return false;
    }
    const WAVEFORMATEX &f = *wf.format;
    int bits = f.bitsPerSample;
    bool pcm =
        f.formatTag == WAVE_FORMAT_PCM && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool flt = f.formatTag == WAVE_FORMAT_IEEE_FLOAT && bits == 32;
    char why[96];
    if (!pcm && !flt) {
        snprintf(why, sizeof why, "unsupported sample format (tag %u, %d bits)", f.formatTag, bits);
        Warn(path, why);
        return false;
    }
    if (f.channels < 1 || f.channels > 2) {
        snprintf(why, sizeof why, "%u channels (only mono and stereo are played)", f.channels);
        Warn(path, why);
        return false;
    }
    if (f.samplesPerSec == 0) {
        Warn(path, "sample rate 0");
        return false;
    }
    int bytesPerSample = bits / 8;
    // Both the frame count and the stepping in DecodeSamples rely on this match; it also rules out
    // a zero divisor below.
    if (f.blockAlign != f.channels * bytesPerSample) {
        Warn(path, "block alignment does not match channels and bits");
        return false;
    }
    // The buffer is sized from the chunk's claim: check it against the file first, so a
    // hostile size neither allocates gigabytes nor leaves the end of the buffer unfilled.
    int64_t left = MmioFileSize(wf.hmmio) - wf.dataChunk.dataOffset;
    // Compared in 64 bits, so a size above 2 GB does not turn negative.
    if (int64_t(wf.dataChunk.size) > left) {
        Warn(path, "\"data\" chunk claims more bytes than the file holds");
        return false;
    }
    // A partial frame at the end is dropped: 10 bytes with an alignment of 4 give 2 frames.
    uint32_t n = wf.dataChunk.size / f.blockAlign;
    if (n == 0) {
        Warn(path, "no sample data");
        return false;
    }
    int inChannels = f.channels;
    int outChannels = mono ? 1 : inChannels;
    // Grown, never shrunk: refilling megabytes of zeros first would cost as much as the read.
    if (samples.size() < size_t(n) * outChannels)
        samples.resize(size_t(n) * outChannels);
    // 16-bit samples kept as they are go straight from the file into the samples: the
    // music is several megabytes, read at start-up and at stage changes.
    bool direct = bits == 16 && outChannels == inChannels && kLittleEndian;
    uint8_t *dst = direct ? reinterpret_cast<uint8_t *>(samples.data()) : nullptr;
    if (!direct) {
        fileBytes.resize(size_t(n) * f.blockAlign);
        dst = fileBytes.data();
    }
    // Cannot overflow, as n came from dividing the chunk size by the same alignment.
    uint32_t want = n * f.blockAlign, got = 0;
    if (wf.Read(want, dst, &got) != WAVE_OK || got != want) {
        Warn(path, wf.error ? wf.error : "sample data cut off");
        return false;
    }
    if (!direct)
        DecodeSamples(fileBytes.data(), n, inChannels, outChannels, bits, flt);
    *frames = n;
    *channels = outChannels;
    *rate = f.samplesPerSec;
    *blockAlign = f.blockAlign;
    return true;
}

// The old buffer goes first, so a failed load leaves the slot empty, not playing its former sound.
// Positioned sounds are decoded to mono.
static void Load(SoundSlot &slot, const char *path, bool positioned)
{
    ReleaseSound(slot);
    slot.positioned = positioned;
    if (!soundDevice)
        return;
    uint32_t frames, rate;
    int channels;
    uint16_t align;
    if (!DecodeWave(path, positioned, &frames, &channels, &rate, &align))
        return;
    // The frame count must be passed along, because samples may be longer than this sound after a
    // bigger one.
    slot.buffer = soundDevice->CreateBuffer(samples.data(), frames, channels, rate, positioned);
    slot.blockAlign = align;
    if (!slot.buffer)
        Warn(path, "the sound device refused the buffer");
    else if (GainOf(slot) != 1.0f)
        soundDevice->SetGain(slot.buffer, GainOf(slot));
}

// Logged before the file is opened, so a load that fails is in the log as well.
void LoadSound(SoundSlot &slot, const char *path)
{
    LogOpen("LoadSound", slot.name);
    LogString(path);
    LogClose();
    Load(slot, path, false);
}

void LoadSound3D(SoundSlot &slot, const char *path)
{
    LogOpen("LoadSound3D", slot.name);
    LogString(path);
    LogClose();
    Load(slot, path, true);
}

// Harmless on an empty slot, and can be repeated.
void ReleaseSound(SoundSlot &slot)
{
    if (slot.buffer && soundDevice)
        soundDevice->ReleaseBuffer(slot.buffer);
    slot.buffer = 0;
}

// ---------------------------------------------------------------------------
// Playback

void Play(SoundSlot &slot)
{
    LogOpen("Play", slot.name);
    LogClose();
    if (slot.buffer)
        soundDevice->Play(slot.buffer);
}

void Stop(SoundSlot &slot)
{
    LogOpen("Stop", slot.name);
    LogClose();
    if (slot.buffer)
        soundDevice->Stop(slot.buffer);
}

void SetCurrentPosition(SoundSlot &slot, uint32_t pos)
{
    LogOpen("SetCurrentPosition", slot.name);
    LogUint(pos);
    LogClose();
    // The position is in bytes of the file's own format, hence the file's alignment, even if the
    // samples were converted: byte 4410 of 16-bit stereo is frame 1102.
    if (slot.buffer)
        soundDevice->SetCurrentPosition(slot.buffer, pos / slot.blockAlign);
}

uint32_t GetStatus(SoundSlot &slot)
{
    LogOpen("GetStatus", slot.name);
    LogClose();
    return slot.buffer && soundDevice->IsPlaying(slot.buffer) ? DSBSTATUS_PLAYING : 0;
}

void SetPosition(SoundSlot &slot, Vec3 p)
{
    LogOpen("SetPosition", slot.name);
    LogVec(p);
    LogClose();
    // The position is logged for every slot but reaches the device only for those loaded with
    // LoadSound3D.
    if (slot.buffer && slot.positioned)
        soundDevice->SetSourcePosition(slot.buffer, p);
}

void ListenerSetPosition(Vec3 p)
{
    LogOpen("SetPosition", "listener");
    LogVec(p);
    LogClose();
    if (soundDevice)
        soundDevice->SetListenerPosition(p);
}

void ListenerSetOrientation(Vec3 front, Vec3 top)
{
    LogOpen("SetOrientation", "listener");
    LogVec(front);
    LogVec(top);
    LogClose();
    if (soundDevice)
        soundDevice->SetListenerOrientation(front, top);
}

void ListenerSetRolloffFactor(float f)
{
    LogOpen("SetRolloffFactor", "listener");
    LogFloat(f);
    LogClose();
    if (soundDevice)
        soundDevice->SetRolloffFactor(f);
}

void SoundFramePresented()
{
    if (soundDevice)
        soundDevice->FramePresented();
}

// ---------------------------------------------------------------------------
// Start-up and shutdown

bool SoundStartup(SoundDevice *(*open)(const char **why))
{
    static bool saidSilent;
    // Buffers of an earlier device have to be released through it before it is replaced.
    SoundShutdown();
    soundLog.reserve(16384); // warm, so that logging a frame does not allocate
    // Stands unless open supplies its own reason.
    const char *why = "no sound device";
    soundDevice = open(&why);
    if (!soundDevice && !saidSilent) {
        fprintf(stderr, "quillmoor: %s; the game runs silent\n", why);
        saidSilent = true;
    }
    // Goes through the logged call, so the log gets this entry even when the game runs silent.
    ListenerSetRolloffFactor(0.1f);
    return soundDevice != nullptr;
}

void SoundShutdown()
{
    // Must come before the delete, since releasing a buffer needs the device.
    for (SoundSlot *slot : allSlots)
        ReleaseSound(*slot);
    delete soundDevice;
    soundDevice = nullptr;
    // Assigning empty vectors gives the memory back, which clear() would keep.
    fileBytes = std::vector<uint8_t>();
    samples = std::vector<int16_t>();
}
