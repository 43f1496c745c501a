// settings.h -- the player's settings: volume, the HUD, the ghost, the best time, the keys
// and buttons, the language, kept between plays
#pragma once

#include <string>
#include <vector>

#include "platform/keys.h"

// The actions a player binds a key and a controller's input to (overlay/bindings.h).
enum Action {
    ACT_UP,
    ACT_DOWN,
    ACT_LEFT,
    ACT_RIGHT,
    ACT_JUMP,
    ACT_FIRE,
    ACT_CAMERA_LEFT,
    ACT_CAMERA_RIGHT,
    ACT_TILT_UP,
    ACT_TILT_DOWN,
    ACTION_COUNT
};

struct Settings {
    int effects = 10; // volume levels 0..10
    int music = 10;
    int muted = 0;       // 1: no sound at all
    int hud = 1;         // 1: the candles are shown
    int ghost = 1;       // a GhostMode: the best run's dragon beside the player's
    long bestFrames = 0; // the shortest whole play, in frames; 0: none yet
    // Each action's key (a Key) and controller input (a PadInput).
    int keys[ACTION_COUNT] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, 'X', 'Z', 'A', 'D', 'W', 'S'};
    int pads[ACTION_COUNT] = {PAD_DPAD_UP,
                              PAD_DPAD_DOWN,
                              PAD_DPAD_LEFT,
                              PAD_DPAD_RIGHT,
                              PAD_SOUTH,
                              PAD_EAST,
                              PAD_RIGHT_STICK_LEFT,
                              PAD_RIGHT_STICK_RIGHT,
                              PAD_RIGHT_STICK_UP,
                              PAD_RIGHT_STICK_DOWN};
    int language = -1;  // LANGUAGE_EN or LANGUAGE_JA (overlay/lang.h); -1: the system's
    int invertTilt = 0; // 1: the tilt keys swap their ways
    int hints = 1;      // 1: the compass shows the way after a while
};

// The file says "ghost off", "ghost on" or "ghost after": after, once a run has been
// finished in this sitting.
enum GhostMode { GHOST_OFF, GHOST_ON, GHOST_AFTER };

enum { kVolumeSteps = 10 };

extern Settings settings;

// The file's text, one "name value" a line. A line that does not parse is left out with
// "line N: reason" in *problems, and the others are read. Names it does not know are
// skipped, so an older game reads a newer file; their lines go to *others when given, for
// FormatSettings to keep.
void ParseSettings(const std::string &text, Settings *out, std::vector<std::string> *problems,
                   std::string *others = nullptr);
std::string FormatSettings(const Settings &s, const std::string &others = std::string());
// Two copies of the game share one file: what one writes is `mine` merged into what the
// file holds now (`stored`), setting by setting. A value the player changed since `base`
// (what this copy read or last wrote) is theirs to keep; one they did not change is the
// file's, which another copy may have changed; the best time is the better of the two.
Settings MergeSettings(const Settings &base, const Settings &mine, const Settings &stored);

// From the platform's store at start-up; one that is missing is no news, one that cannot
// be read is ignored with one warning, and so are its lines that do not parse. Only the
// player's own play keeps them.
void SettingsLoad();
void SettingsChanged();      // something to keep; SettingsSave writes it
void SettingsSave();         // merged into the store if changed; a failure warns once a run
float VolumeGain(int level); // the sound gain of a level: (level / 10) squared
void SettingsApplyVolume();  // the levels and the mute to the sound slots
