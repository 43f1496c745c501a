// bindings.cpp -- the actions' keys and buttons: the map made from them, binding, names
#include "overlay/bindings.h"

#include <cstring>

#include "overlay/lang.h"
#include "overlay/settings.h"
#include "platform/keys.h"

// Turns the key and button stored in settings for each action into the map handed to KeysSetMap,
// and converts inputs to and from text. BindInput and RestoreDefaultBindings change only settings,
// so ApplyBindings must run afterwards for the change to reach play. This table shares its index
// with settings.keys and settings.pads, so its order must match theirs. Pad inputs are stored
// there without the KEY_PAD offset, which is added when the map is built and removed when an input
// is bound.
const ActionInfo actionInfo[ACTION_COUNT] = {
    {GAME_WALK_UP, TX_ACT_UP},
    {GAME_WALK_DOWN, TX_ACT_DOWN},
    {GAME_WALK_LEFT, TX_ACT_LEFT},
    {GAME_WALK_RIGHT, TX_ACT_RIGHT},
    {GAME_JUMP, TX_ACT_JUMP},
    {GAME_FIRE, TX_ACT_FIRE},
    {GAME_CAMERA_LEFT, TX_ACT_CAMERA_LEFT},
    {GAME_CAMERA_RIGHT, TX_ACT_CAMERA_RIGHT},
    {GAME_TILT_UP, TX_ACT_TILT_UP},
    {GAME_TILT_DOWN, TX_ACT_TILT_DOWN},
};

static bool IsActionKey(int gameKey)
{
    for (const ActionInfo &a : actionInfo)
        if (a.gameKey == gameKey)
            return true;
    return false;
}

// Relies on the menu game keys being consecutive from GAME_MENU_UP to GAME_MENU_BACK.
static bool IsMenuKey(int gameKey)
{
    return gameKey >= GAME_MENU_UP && gameKey <= GAME_MENU_BACK;
}

// An input is reserved when the default map gives it to something other than an action or a menu
// key. Menu inputs stay bindable: ApplyBindings keeps their rows, so one input can then stand in
// the map twice, for the menu and for the action.
bool InputReserved(int input)
{
    if (input == KEY_F11)
        return true; // it switches the screen
    int n;
    const KeyBinding *rows = DefaultKeyMap(&n);
    for (int i = 0; i < n; i++)
        if (rows[i].input == input && !IsActionKey(rows[i].gameKey) && !IsMenuKey(rows[i].gameKey))
            return true;
    return false;
}

// The inversion is applied while the map is built and settings keep the uninverted binding, so a
// change of invertTilt shows only after the next ApplyBindings.
static int Tilted(int gameKey)
{
    if (!settings.invertTilt)
        return gameKey;
    return gameKey == GAME_TILT_UP     ? GAME_TILT_DOWN
           : gameKey == GAME_TILT_DOWN ? GAME_TILT_UP
                                       : gameKey;
}

// Builds the map in three passes: the default rows that belong to no action, then a key and a
// button per action, then spare default pad inputs. The first two passes must fit in
// kMaxKeyBindings; only the spares are dropped when the map is full.
void ApplyBindings()
{
    KeyBinding map[kMaxKeyBindings];
    int count = 0, n;
    const KeyBinding *rows = DefaultKeyMap(&n);
    for (int i = 0; i < n; i++)
        if (!IsActionKey(rows[i].gameKey))
            map[count++] = rows[i];
    for (int a = 0; a < ACTION_COUNT; a++) {
        int gameKey = Tilted(actionInfo[a].gameKey);
        map[count++] = {settings.keys[a], gameKey};
        map[count++] = {KEY_PAD + settings.pads[a], gameKey};
    }
    // The default's second inputs (the left stick, the west button) stay while free.
    Settings fresh;
    // Only pad rows come back here. A default key the player has replaced must not go on working
    // beside the new one.
    for (int i = 0; i < n; i++) {
        if (!IsActionKey(rows[i].gameKey) || rows[i].input < KEY_PAD)
            continue;
        bool taken = false;
        // The fresh defaults count as taken too. Otherwise, moving an action off its default
        // button would leave that button still triggering it through the default row.
        for (int a = 0; a < ACTION_COUNT; a++)
            taken = taken || KEY_PAD + settings.pads[a] == rows[i].input ||
                    KEY_PAD + fresh.pads[a] == rows[i].input;
        if (!taken && count < kMaxKeyBindings)
            map[count++] = {rows[i].input, Tilted(rows[i].gameKey)};
    }
    KeysSetMap(map, count);
}

// Installs the default rows as they are, ignoring settings, tilt inversion included, and leaving
// them unchanged.
void UseDefaultBindings()
{
    int n;
    const KeyBinding *rows = DefaultKeyMap(&n);
    KeysSetMap(rows, n);
}

// Returns false and changes nothing for a bad action, an input out of range or a reserved one.
// Keys and buttons are separate lists, so binding one never disturbs the other.
bool BindInput(int action, int input)
{
    if (action < 0 || action >= ACTION_COUNT || input <= KEY_NONE || input >= KEY_INPUT_COUNT ||
        InputReserved(input))
        return false;
    bool pad = input >= KEY_PAD;
    int *slots = pad ? settings.pads : settings.keys;
    int value = pad ? input - KEY_PAD : input;
    // The other action receives this action's old input, so neither is left without one. With jump
    // on J and fire on F, binding fire to J puts jump on F. This must come before the assignment
    // below, which overwrites the old value.
    for (int a = 0; a < ACTION_COUNT; a++)
        if (a != action && slots[a] == value)
            slots[a] = slots[action]; // swapped
    slots[action] = value;
    return true;
}

// Resets the two binding lists only; other settings, such as invertTilt, stay.
void RestoreDefaultBindings()
{
    Settings fresh;
    std::memcpy(settings.keys, fresh.keys, sizeof settings.keys);
    std::memcpy(settings.pads, fresh.pads, sizeof settings.pads);
}

// ---------------------------------------------------------------------------
// Names

static const struct {
    // KeyFileName writes the file name and KeyFromName reads it back, so renaming one makes names
    // already written unreadable. The label is only for display.
    int key;
    const char *file, *label;
} namedKeys[] = {
    {KEY_ENTER, "Enter", "Enter"},
    {KEY_KEYPAD_ENTER, "KeypadEnter", "Keypad Enter"},
    {KEY_ESCAPE, "Escape", "Esc"},
    {KEY_TAB, "Tab", "Tab"},
    {KEY_BACKSPACE, "Backspace", "Backspace"},
    {KEY_LEFT, "Left", "←"},
    {KEY_UP, "Up", "↑"},
    {KEY_RIGHT, "Right", "→"},
    {KEY_DOWN, "Down", "↓"},
    {KEY_KEYPAD_PLUS, "KeypadPlus", "Keypad +"},
    {KEY_KEYPAD_MINUS, "KeypadMinus", "Keypad −"},
    {KEY_LEFT_SHIFT, "LeftShift", "Shift"},
    {KEY_RIGHT_SHIFT, "RightShift", "Right Shift"},
    {KEY_LEFT_CONTROL, "LeftControl", "Ctrl"},
    {KEY_RIGHT_CONTROL, "RightControl", "Right Ctrl"},
    {' ', "Space", "Space"},
};

// Indexed by pad input, so the order must follow the PAD_ values.
static const char *const padFileNames[PAD_INPUT_COUNT] = {"south",
                                                          "east",
                                                          "west",
                                                          "north",
                                                          "start",
                                                          "back",
                                                          "dpad_up",
                                                          "dpad_down",
                                                          "dpad_left",
                                                          "dpad_right",
                                                          "left_stick_up",
                                                          "left_stick_down",
                                                          "left_stick_left",
                                                          "left_stick_right",
                                                          "right_stick_up",
                                                          "right_stick_down",
                                                          "right_stick_left",
                                                          "right_stick_right"};

static bool SameLetters(const char *a, const char *b)
{
    for (; *a && *b; a++, b++) {
        char x = *a >= 'A' && *a <= 'Z' ? *a - 'A' + 'a' : *a;
        char y = *b >= 'A' && *b <= 'Z' ? *b - 'A' + 'a' : *b;
        if (x != y)
            return false;
    }
    // True only if both strings ended together, so "Up" does not match "Upper".
    return *a == *b;
}

int KeyFromName(const char *name)
{
    if (!name || !*name)
        return KEY_NONE;
    // The cast keeps bytes above 127 from turning negative. A lone space is not accepted; that key
    // is written "Space".
    if (!name[1] && name[0] != ' ')
        return KeyOfCharacter((unsigned char)name[0]);
    for (const auto &k : namedKeys)
        if (SameLetters(name, k.file))
            return k.key;
    // "F12" gives 1, then 1 * 10 + 2 = 12, hence KEY_F1 + 11. "F13" and "F123" give KEY_NONE,
    // while "F" alone was already taken as a character above.
    if ((name[0] == 'F' || name[0] == 'f') && name[1] >= '1' && name[1] <= '9') {
        int f = name[1] - '0';
        if (name[2] >= '0' && name[2] <= '9' && !name[3])
            f = f * 10 + (name[2] - '0');
        else if (name[2])
            return KEY_NONE;
        return f >= 1 && f <= 12 ? KEY_F1 + f - 1 : KEY_NONE;
    }
    return KEY_NONE;
}

// Returns -1 for null or unknown names, since 0 is a valid input. "none" also ends here, matching
// what PadFileName writes for -1.
int PadFromName(const char *name)
{
    for (int i = 0; name && i < PAD_INPUT_COUNT; i++)
        if (SameLetters(name, padFileNames[i]))
            return i;
    return -1;
}

std::string KeyFileName(int key)
{
    for (const auto &k : namedKeys)
        if (k.key == key)
            return k.file;
    if (key >= KEY_F1 && key <= KEY_F12)
        return "F" + std::to_string(key - KEY_F1 + 1);
    if (key > ' ' && key <= '~')
        return std::string(1, (char)key);
    return "none";
}

std::string PadFileName(int pad)
{
    return pad >= 0 && pad < PAD_INPUT_COUNT ? padFileNames[pad] : "none";
}

std::string KeyLabel(int key)
{
    for (const auto &k : namedKeys)
        if (k.key == key)
            return k.label;
    // Must precede the printable range, which would return the plain hyphen that KeyFileName uses.
    if (key == '-')
        return "−";
    if (key > ' ' && key <= '~')
        return std::string(1, (char)key);
    if (key >= KEY_F1 && key <= KEY_F12)
        return "F" + std::to_string(key - KEY_F1 + 1);
    return TextOf(TX_NO_KEY);
}

std::string PadLabel(int pad)
{
    // The buttons by the letters most controllers print on them.
    static const char *const buttons[6] = {"A", "B", "X", "Y", "Start", "Back"};
    // Each direction group must run up, down, left, right: the third of a group, at offset 2, gets
    // the left arrow.
    static const char *const ways[4] = {"↑", "↓", "←", "→"};
    if (pad >= PAD_SOUTH && pad <= PAD_BACK)
        return buttons[pad];
    if (pad >= PAD_DPAD_UP && pad <= PAD_DPAD_RIGHT)
        return TextFill(TX_PAD_DPAD, ways[pad - PAD_DPAD_UP]);
    if (pad >= PAD_LEFT_STICK_UP && pad <= PAD_LEFT_STICK_RIGHT)
        return TextFill(TX_PAD_LEFT_STICK, ways[pad - PAD_LEFT_STICK_UP]);
    if (pad >= PAD_RIGHT_STICK_UP && pad <= PAD_RIGHT_STICK_RIGHT)
        return TextFill(TX_PAD_RIGHT_STICK, ways[pad - PAD_RIGHT_STICK_UP]);
    return TextOf(TX_NO_KEY);
}
