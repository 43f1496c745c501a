// bindings.h -- the player's keys and buttons for the game's actions, and their names
//
// The settings hold a key and a controller input for each action (overlay/settings.h);
// from them the map of platform/keys.h is made, before the frame samples the keys, so the
// game and its recordings see only the game's keys. The rest of the map (Enter, Escape,
// P, the volume keys, the menus' keys) is the game's own and never moves.
#pragma once

#include <string>

struct ActionInfo {
    int gameKey; // what it holds
    int text;    // its name on the Keys screen (overlay/lang.h)
};
extern const ActionInfo actionInfo[]; // by Action

// The map from the settings: each action's key and input, the left stick walking and the
// west button firing as long as no action has them, the tilt keys swapped when inverted.
void ApplyBindings();
void UseDefaultBindings(); // the game's own map, as demos and tests play with
// Binds an input to an action, a key to its key and a controller's input to its input; an
// action that had it takes the action's old one. False for the game's own keys.
bool BindInput(int action, int input);
void RestoreDefaultBindings(); // every action's key and input as they first were
bool InputReserved(int input); // the game's own: Escape, Enter, P, F1, O ..., Start, Back

// Names in the settings file: a key as its label reads ("J", "Left", "Space", "F5"), a
// controller's input by its place ("south", "dpad_up", "left_stick_left").
int KeyFromName(const char *name); // KEY_NONE when no key has it
int PadFromName(const char *name); // -1 when none
std::string KeyFileName(int key);
std::string PadFileName(int pad);
// Names on the screens, in the current language: "←", "Space", "A" (south), "D-pad ↑".
std::string KeyLabel(int key);
std::string PadLabel(int pad);
