// sound.cpp -- the game's sound slots, their loaders, and the per-frame log of sound calls
#include "audio/sound.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/printable.h"
#include "core/wave_file.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "shell/fatal.h"

SoundDevice *soundDevice;

// The slots with their files. Start-up loads them in the table's order, which the
// trace of the first frame shows; adding a sound is a slot here, a row in the table
// and its name in sound.h.
SoundSlot sndBgm = {"sndBgm", "Sound/TitleBGM.wav", false};
SoundSlot sndStart = {"sndStart", "Sound/Start.wav", false};
SoundSlot sndFire1A = {"sndFire1A", "Sound/fire1.wav", true};
SoundSlot sndFire1B = {"sndFire1B", "Sound/fire1.wav", true};
SoundSlot sndWalk1 = {"sndWalk1", "Sound/Walk1.wav", true};
SoundSlot sndWalk2 = {"sndWalk2", "Sound/Walk2.wav", true};
SoundSlot sndDoor1 = {"sndDoor1", "Sound/Door1.wav", true};
SoundSlot sndDoor2 = {"sndDoor2", "Sound/Door2.wav", true};
SoundSlot sndBfall = {"sndBfall", "Sound/bfall.wav", true};
SoundSlot sndJump = {"sndJump", "Sound/jump01.wav", true};
SoundSlot sndFire[10] = {
    {"sndFire[0]", "Sound/fire.wav", true}, {"sndFire[1]", "Sound/fire.wav", true},
    {"sndFire[2]", "Sound/fire.wav", true}, {"sndFire[3]", "Sound/fire.wav", true},
    {"sndFire[4]", "Sound/fire.wav", true}, {"sndFire[5]", "Sound/fire.wav", true},
    {"sndFire[6]", "Sound/fire.wav", true}, {"sndFire[7]", "Sound/fire.wav", true},
    {"sndFire[8]", "Sound/fire.wav", true}, {"sndFire[9]", "Sound/fire.wav", true},
};

static SoundSlot *const soundTable[] = {
    &sndBgm,     &sndStart,   &sndFire1A,  &sndFire1B,  &sndWalk1,   &sndWalk2,   &sndDoor1,
    &sndDoor2,   &sndBfall,   &sndJump,    &sndFire[0], &sndFire[1], &sndFire[2], &sndFire[3],
    &sndFire[4], &sndFire[5], &sndFire[6], &sndFire[7], &sndFire[8], &sndFire[9],
};

// ---------------------------------------------------------------------------
// The log: "[" followed by the frame's entries; the closing "]" is added when read.

static std::string soundLog = "[";
static bool logClosed;

static void LogOpen(const char *op, const char *name)
{
    if (logClosed) {
        soundLog.pop_back();
        logClosed = false;
    }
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
    JsonFloat(&soundLog, f);
}

static void LogVec(Vec3 v)
{
    soundLog += ',';
    JsonFloats(&soundLog, &v.x, 3);
}

static void LogUint(uint32_t u)
{
    soundLog += ',';
    JsonInt(&soundLog, u);
}

static void LogString(const char *s)
{
    soundLog += ",\"";
    for (; *s; s++) {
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
static bool heldByPause[sizeof soundTable / sizeof soundTable[0]];

static float GainOf(const SoundSlot &slot)
{
    return &slot == &sndBgm ? musicGain : effectsGain;
}

void SoundSetVolumes(float effects, float music)
{
    effectsGain = effects;
    musicGain = music;
    if (!soundDevice)
        return;
    for (SoundSlot *slot : soundTable)
        if (slot->buffer)
            soundDevice->SetGain(slot->buffer, GainOf(*slot));
}

void SoundPauseAll(bool pause)
{
    if (!soundDevice)
        return;
    size_t i = 0;
    for (SoundSlot *slot : soundTable) {
        bool &held = heldByPause[i++];
        if (pause) {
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

void SoundRewindAll()
{
    for (SoundSlot *slot : soundTable)
        StopAndRewind(*slot);
}

// ---------------------------------------------------------------------------
// Loading

// The longest sounds, in sample frames as they are played (16-bit; positioned sounds
// mono). Music and the start jingle: 3 min 10 s at 44.1 kHz, 32 MB as stereo. The
// positioned effects, of which the game holds eighteen buffers: 23.8 s at 44.1 kHz, 2 MB
// each. The game's own longest are 43.6 s of music and 5.4 s of effect.
static const uint32_t kMaxPlainFrames = 8u << 20;
static const uint32_t kMaxPositionedFrames = 1u << 20;
static const uint32_t kLowestRate = 8000, kHighestRate = 192000; // samples a second

// A file holds at most 8 bytes a frame (stereo 32-bit), and chunks beside the samples.
static size_t MaxWaveFileBytes(bool positioned)
{
    return (size_t)(positioned ? kMaxPositionedFrames : kMaxPlainFrames) * 8 + (1u << 20);
}

// Each file's warning once: the ten fire slots share a file, and its fault is one.
static std::vector<std::string> warned;

static void Warn(const char *path, const std::string &why)
{
    for (const std::string &w : warned)
        if (w == path)
            return;
    warned.push_back(path);
    fprintf(stderr, "quillmoor: %s: %s; the sound stays silent\n", Printable(path).c_str(),
            Printable(why).c_str());
}

static const bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Converts n frames of file samples into `samples`.
static void DecodeSamples(const uint8_t *p, uint32_t n, int inChannels, int outChannels, int bits,
                          bool flt, int16_t *samples)
{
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
                x = x != x ? 0.0f : x < -1.0f ? -1.0f : x > 1.0f ? 1.0f : x;
                v[c] = int(lrintf(x * 32767.0f));
            } else if (bits == 8) {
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

// A WAV file read and checked: what the loader plays, before the samples are decoded.
struct WaveSound {
    std::vector<uint8_t> bytes; // the whole file
    WaveFile wf;                // open on bytes, at the first sample byte
    uint32_t frames;
    bool flt;
};

// Reads the file and checks everything the loader relies on; false with the reason.
static bool OpenWave(const char *path, bool positioned, WaveSound *w, std::string *why)
{
    if (!ReadInputFile(path, MaxWaveFileBytes(positioned), &w->bytes, why))
        return false;
    if (w->wf.Open(w->bytes.data(), w->bytes.size()) != WAVE_OK) {
        *why = w->wf.error;
        return false;
    }
    const WAVEFORMATEX &f = *w->wf.format;
    int bits = f.bitsPerSample;
    bool pcm =
        f.formatTag == WAVE_FORMAT_PCM && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    w->flt = f.formatTag == WAVE_FORMAT_IEEE_FLOAT && bits == 32;
    if (!pcm && !w->flt) {
        *why = "unsupported sample format (tag " + std::to_string(f.formatTag) + ", " +
               std::to_string(bits) + " bits)";
        return false;
    }
    if (f.channels < 1 || f.channels > 2) {
        *why = std::to_string(f.channels) + " channels (only mono and stereo are played)";
        return false;
    }
    // The rates sound devices play; past them a device plays silence, or nothing at all.
    if (f.samplesPerSec < kLowestRate || f.samplesPerSec > kHighestRate) {
        *why = "sample rate " + std::to_string(f.samplesPerSec) + " Hz (the game plays " +
               std::to_string(kLowestRate) + " to " + std::to_string(kHighestRate) + " Hz)";
        return false;
    }
    if (f.blockAlign != f.channels * (bits / 8)) {
        *why = "block alignment does not match channels and bits";
        return false;
    }
    // The samples are sized from the chunk's claim: check it against the file first, so a
    // hostile size neither allocates gigabytes nor leaves the end of the buffer unfilled.
    int64_t left = MmioFileSize(w->wf.hmmio) - w->wf.dataChunk.dataOffset;
    if (int64_t(w->wf.dataChunk.size) > left) {
        *why = "\"data\" chunk claims more bytes than the file holds";
        return false;
    }
    w->frames = w->wf.dataChunk.size / f.blockAlign;
    if (w->frames == 0) {
        *why = "no sample data";
        return false;
    }
    uint32_t most = positioned ? kMaxPositionedFrames : kMaxPlainFrames;
    if (w->frames > most) {
        char text[160];
        snprintf(text, sizeof text,
                 "too long: %.1f s at %u Hz, a %s sound holds at most %u samples (%.1f s)",
                 w->frames / (double)f.samplesPerSec, f.samplesPerSec,
                 positioned ? "positioned" : "plain", most, most / (double)f.samplesPerSec);
        *why = text;
        return false;
    }
    return true;
}

bool CheckSoundFile(const char *path, bool positioned, std::string *why)
{
    WaveSound w;
    try {
        return OpenWave(path, positioned, &w, why);
    } catch (const std::bad_alloc &) {
        *why = "out of memory";
        return false;
    }
}

// The music a slot lets go of is kept with its file's identity: the title's music comes
// back after each visit to the stages, and reading its seven megabytes again in the frame
// that changes scene made that frame miss its sixtieth of a second. Without a device
// there is no buffer to keep, only the word that the file was read and is good.
struct KeptSound {
    std::string path;
    FileIdentity id;
    int buffer; // 0 without a device
    uint16_t blockAlign;
};
static std::vector<KeptSound> kept; // the newest last
static const size_t kMostKept = 1;

static void DropKept(size_t i)
{
    if (kept[i].buffer && soundDevice)
        soundDevice->ReleaseBuffer(kept[i].buffer);
    kept.erase(kept.begin() + (ptrdiff_t)i);
}

// Empties a slot that is to be loaded again; plain sounds (the music) are kept.
static void LetGo(SoundSlot &slot)
{
    if (slot.positioned || slot.loaded.empty()) {
        ReleaseSound(slot);
        return;
    }
    for (size_t i = 0; i < kept.size(); i++)
        if (kept[i].path == slot.loaded)
            DropKept(i--);
    kept.push_back({slot.loaded, slot.loadedId, slot.buffer, slot.blockAlign});
    if (kept.size() > kMostKept)
        DropKept(0);
    slot.buffer = 0;
    slot.loaded.clear();
}

// Takes the kept sound of path out of the keeping when the file is still what it was.
static bool TakeKept(const char *path, const FileIdentity &id, KeptSound *out)
{
    for (size_t i = 0; i < kept.size(); i++) {
        if (kept[i].path != path)
            continue;
        if (!(kept[i].id == id)) {
            DropKept(i);
            return false;
        }
        *out = kept[i];
        kept.erase(kept.begin() + (ptrdiff_t)i);
        return true;
    }
    return false;
}

// Reads, checks and decodes the file into the slot's buffer. The file's bytes and the
// decoded samples live only for the load: the device keeps its own copy.
static void Load(SoundSlot &slot, const char *path, bool positioned)
{
    FileIdentity id = {};
    bool identified = IdentifyFile(path, &id); // before reading: a change meanwhile shows later
    KeptSound back;
    bool found = !positioned && identified && TakeKept(path, id, &back);
    LetGo(slot);
    slot.positioned = positioned;
    if (found) {
        slot.buffer = back.buffer;
        slot.blockAlign = back.blockAlign;
        slot.loaded = path;
        slot.loadedId = id;
        if (slot.buffer)
            soundDevice->SetGain(slot.buffer, GainOf(slot)); // kept, it had no slot's gain
        return;
    }
    // Without a device there is nothing to fill, and start-up has read and checked every
    // file already: reading the music again would only hold its seven megabytes a moment.
    if (!soundDevice) {
        if (identified) {
            slot.loaded = path;
            slot.loadedId = id;
        }
        return;
    }
    try {
        WaveSound w;
        std::string why;
        if (!OpenWave(path, positioned, &w, &why)) {
            Warn(path, why);
            return;
        }
        if (identified) {
            slot.loaded = path;
            slot.loadedId = id;
        }
        const WAVEFORMATEX &f = *w.wf.format;
        int inChannels = f.channels, outChannels = positioned ? 1 : inChannels;
        const uint8_t *data = w.bytes.data() + w.wf.dataChunk.dataOffset;
        // 16-bit samples kept as they are are played from the file's bytes in place.
        std::unique_ptr<int16_t[]> decoded;
        const int16_t *samples = reinterpret_cast<const int16_t *>(data);
        if (!(f.bitsPerSample == 16 && outChannels == inChannels && kLittleEndian &&
              reinterpret_cast<uintptr_t>(data) % alignof(int16_t) == 0)) {
            decoded.reset(new int16_t[size_t(w.frames) * outChannels]);
            DecodeSamples(data, w.frames, inChannels, outChannels, f.bitsPerSample, w.flt,
                          decoded.get());
            samples = decoded.get();
        }
        slot.buffer =
            soundDevice->CreateBuffer(samples, w.frames, outChannels, f.samplesPerSec, positioned);
        slot.blockAlign = f.blockAlign;
        if (!slot.buffer) {
            Warn(path, "the sound device refused the buffer");
            slot.loaded.clear();
        } else if (GainOf(slot) != 1.0f)
            soundDevice->SetGain(slot.buffer, GainOf(slot));
    } catch (const std::bad_alloc &) {
        FatalError((std::string(path) + ": out of memory").c_str());
    }
}

void SoundProblems(const std::vector<const char *> &files, std::vector<std::string> *problems)
{
    for (const char *path : files) {
        // Checked as the slots it is loaded into play it; a file in none is music.
        bool positioned = false;
        for (const SoundSlot *slot : soundTable)
            positioned = positioned || (slot->positioned && std::strcmp(slot->file, path) == 0);
        std::string why;
        if (!CheckSoundFile(path, positioned, &why)) {
            problems->push_back(std::string(path) + ": " + why);
            warned.push_back(path); // said now: the slots it fails to fill stay silent quietly
        }
    }
}

void LoadSounds()
{
    for (SoundSlot *slot : soundTable) {
        if (slot->positioned)
            LoadSound3D(*slot, slot->file);
        else
            LoadSound(*slot, slot->file);
    }
}

void SoundFiles(std::vector<const char *> *files)
{
    for (const SoundSlot *slot : soundTable)
        files->push_back(slot->file);
}

void KeepSound(const char *path)
{
    SoundSlot loading = {"", path, false};
    Load(loading, path, false);
    LetGo(loading);
}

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

void ReleaseSound(SoundSlot &slot)
{
    if (slot.buffer && soundDevice)
        soundDevice->ReleaseBuffer(slot.buffer);
    slot.buffer = 0;
    slot.loaded.clear();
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
    if (slot.buffer)
        soundDevice->SetCurrentPosition(slot.buffer, pos / slot.blockAlign);
}

void StopAndRewind(SoundSlot &slot)
{
    Stop(slot);
    SetCurrentPosition(slot, 0);
}

uint32_t GetStatus(SoundSlot &slot)
{
    LogOpen("GetStatus", slot.name);
    LogClose();
    return slot.buffer && soundDevice->IsPlaying(slot.buffer) ? SOUND_PLAYING : 0;
}

void SetPosition(SoundSlot &slot, Vec3 p)
{
    LogOpen("SetPosition", slot.name);
    LogVec(p);
    LogClose();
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

bool SoundStartup(SoundDevice *(*open)(std::string *error))
{
    static bool saidSilent;
    SoundShutdown();
    soundLog.reserve(16384); // warm, so that logging a frame does not allocate
    std::string why = "no sound device";
    soundDevice = open(&why);
    if (!soundDevice && !saidSilent) {
        fprintf(stderr, "quillmoor: %s; the game runs silent\n", Printable(why).c_str());
        saidSilent = true;
    }
    ListenerSetRolloffFactor(0.1f);
    return soundDevice != nullptr;
}

void SoundShutdown()
{
    for (SoundSlot *slot : soundTable)
        ReleaseSound(*slot);
    while (!kept.empty())
        DropKept(0);
    delete soundDevice;
    soundDevice = nullptr;
}
