// input.h -- the keyboard as the game polls it
//
// The keys of a frame come from the platform, or from a demo being replayed;
// a recorded demo stores them. They are sampled once at the start of each frame.
//
// A demo is text, one line per run of frames: a count and the names of the keys
// held in each of those frames, e.g. "120 RETURN" or "30" (nothing held); '#'
// starts a comment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/scene.h" // FrameKeyDown, the keys as the scenes read them

// The frame's game keys by their names in a demo, those of their default keys.
extern const char *const demoKeyNames[GAME_FRAME_KEYS]; // "RETURN", "ESCAPE", ...

struct DemoRun {
    long count;    // frames
    uint16_t keys; // bit i: game key i held
};

// False with "name:line: reason" in *error when the text is not a demo.
bool ParseDemo(const char *text, size_t size, const char *name, std::vector<DemoRun> *runs,
               std::string *error);
// Replays the file instead of the keys: a regular file of at most 64 MB.
bool InputPlayDemo(const char *path, std::string *error);
void InputPlayRuns(const std::vector<DemoRun> &runs); // the same from runs in memory
// Writes every frame's keys there, each run as it ends; the file takes its place when
// closed, so the demo that was there stays until the recording is complete.
bool InputRecord(const char *path, std::string *error);
long InputDemoFrames(); // frames of the demo being replayed; 0 without one
bool InputBeginFrame(); // takes the frame's keys; false once the replayed demo has ended
// While on, the player's keys reach no frame (a menu over the play has them); once off, a
// key still held from then stays away from the frames until it is let go of. A replayed
// demo is not held back.
void InputHoldBack(bool on);
void InputDropFrame(); // the frame begun last never ended (the process stops in it): not recorded
void InputClose(bool keep = true); // ends replay and recording (kept: put in place, else dropped)
void InputStopReplay();            // the keys come from the player again; a recording goes on
bool InputRecording();             // --record is writing

// The session: every frame's keys the player held since the game last started afresh, for
// the kept runs (a demo of them replays the frames exactly). Only while kept.
void InputKeepSession(bool keep); // from now on, or no more; either way the session starts anew
void InputSessionRestart();       // the game starts afresh: nothing before this counts
long InputSessionFrames();        // frames in it so far
void InputSessionRuns(std::vector<DemoRun> *runs); // all of it
// The player's key that ended something around the game (Escape ending a watched run)
// stays that thing's: the frames see it only once it has been let go of.
void InputHoldBackKey(int gameKey);
