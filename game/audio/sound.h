// sound.h -- the game's sound objects and the operations it performs on them
//
// A slot is one buffer; a positioned slot carries its 3-D source beside it, so
// SetPosition is called on the slot itself. Every operation on an empty slot
// (missing file, no sound device) does nothing and reports "not playing".
// Every call is also written to the trace of the frame, under the slot's name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/math.h"
#include "platform/system.h"

struct SoundSlot {
    const char *name;           // the slot's name in the trace, e.g. "sndFire[3]"
    const char *file;           // what start-up loads into it
    bool positioned;            // a 3-D buffer: heard from where SetPosition puts it
    int buffer = 0;             // platform buffer handle; 0 while empty
    uint16_t blockAlign = 0;    // bytes per sample frame of the file, for SetCurrentPosition
    std::string loaded = "";    // the file in it, read and found good; empty while empty
    FileIdentity loadedId = {}; // that file as it was then
};

enum { SOUND_PLAYING = 1 };

extern SoundSlot sndBgm, sndStart;
extern SoundSlot sndFire1A, sndFire1B, sndWalk1, sndWalk2, sndDoor1, sndDoor2, sndBfall, sndJump;
extern SoundSlot sndFire[10];

struct SoundDevice;

// The device open() gives, the primary format, the listener; false: no device, silent.
bool SoundStartup(SoundDevice *(*open)(std::string *error));
void SoundShutdown(); // releases every slot, the listener, the device
void LoadSounds();    // every slot from its file, in the table's order
// Reads a plain sound (music) now for a slot to load later with no reading then; the
// music a slot is loaded over is kept the same way, so switching back costs nothing.
void KeepSound(const char *path);
void SoundFiles(std::vector<const char *> *files); // appends every slot's file
// Whether the file would load: read, its format played, not too long. The reason when not.
bool CheckSoundFile(const char *path, bool positioned, std::string *why);
// "path: reason" for each of the files that would not load, checked as the slots that
// load them play them (a file in no slot as music). Their slots are left silent without
// another word when loaded.
void SoundProblems(const std::vector<const char *> &files, std::vector<std::string> *problems);
void LoadSound(SoundSlot &slot, const char *path);   // plain buffer; replaces what the slot held
void LoadSound3D(SoundSlot &slot, const char *path); // positioned buffer (mono)
void ReleaseSound(SoundSlot &slot);

void Play(SoundSlot &slot); // once from the current position; no-op if playing
void Stop(SoundSlot &slot); // keeps the position
void SetCurrentPosition(SoundSlot &slot, uint32_t pos); // 0 rewinds
void StopAndRewind(SoundSlot &slot);                    // Stop, then SetCurrentPosition 0
uint32_t GetStatus(SoundSlot &slot);                    // SOUND_PLAYING while it plays
void SetPosition(SoundSlot &slot, Vec3 p);              // world units, positioned slots only

void ListenerSetPosition(Vec3 p);
void ListenerSetOrientation(Vec3 front, Vec3 top);
void ListenerSetRolloffFactor(float f);

void SoundFramePresented(); // lets 1/60 s of playback pass on the headless backend

// The player's controls around the game; neither is written to the trace.
void SoundSetVolumes(float effects, float music); // gains 0..1: sndBgm is music, all else effects
void SoundPauseAll(bool pause); // holds every sound where it is, or lets those held go on
void SoundRewindAll();          // every slot stopped and rewound, as start-up leaves them

// The trace's "sounds" field: the operations of the current frame, as JSON arrays.
const char *SoundLogJson(); // e.g. [["Play","sndStart"],["SetPosition","sndFire[3]",[1,2,3]]]
void SoundLogClear();
