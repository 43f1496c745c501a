// settings.h -- the player's settings: volume, the HUD, the best time, kept between plays
#pragma once

#include <string>

struct Settings {
    int effects = 10; // volume levels 0..10
    int music = 10;
    int muted = 0;       // 1: no sound at all
    int hud = 1;         // 1: the candles are shown
    long bestFrames = 0; // the shortest whole play, in frames; 0: none yet
};

enum { kVolumeSteps = 10 };

extern Settings settings;

// The file's text, one "name value" a line; false with the line and the reason in *why.
// Names it does not know are skipped, so an older game reads a newer file.
bool ParseSettings(const std::string &text, Settings *out, std::string *why);
std::string FormatSettings(const Settings &s);

// From the platform's store at start-up; one that is missing is no news, one that cannot
// be read or is broken is ignored with one warning. Only the player's own play keeps them.
void SettingsLoad();
void SettingsChanged();      // something to keep; SettingsSave writes it
void SettingsSave();         // writes them if changed; a failure warns once a run
float VolumeGain(int level); // the sound gain of a level: (level / 10) squared
void SettingsApplyVolume();  // the levels and the mute to the sound slots
