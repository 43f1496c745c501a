// keys.h -- the player's keys and buttons, and the map that makes them the game's keys
//
// Every window backend reports here what the player did, in the words of this header:
// a key by the label it carries in the player's layout, a controller's state, the
// window's focus. The game reads its keys from here. So the map, the latch of quick
// taps, the count of presses, the Enter that switched the screen and what a lost focus
// lets go of are one set of rules on every platform (platform/shared/keys.cpp). A touch
// layer holds game keys here directly. A demo being replayed goes around all of this:
// it holds the game's keys itself.
#pragma once

#include <cstdint>

// Keys by their label: a letter, digit or sign key is its character (upper case: 'A',
// '7', '+', '=', '[', ' '), the others are named here. KeyOfCharacter turns a label into
// its key.
enum Key {
    KEY_NONE = 0,
    KEY_ENTER = 128,
    KEY_KEYPAD_ENTER,
    KEY_ESCAPE,
    KEY_TAB,
    KEY_BACKSPACE,
    KEY_LEFT,
    KEY_UP,
    KEY_RIGHT,
    KEY_DOWN,
    KEY_KEYPAD_PLUS,
    KEY_KEYPAD_MINUS,
    KEY_LEFT_SHIFT,
    KEY_RIGHT_SHIFT,
    KEY_LEFT_CONTROL,
    KEY_RIGHT_CONTROL,
    KEY_F1,
    KEY_F11 = KEY_F1 + 10,
    KEY_F12,
    KEY_COUNT = 256
};
int KeyOfCharacter(int c); // 'a' and 'A' give 'A'; KEY_NONE for a character that is no key

// One controller's inputs: axes -32768..32767, y down positive.
struct PadState {
    int leftX, leftY, rightX, rightY;
    bool dpadUp, dpadDown, dpadLeft, dpadRight;
    bool south, east, west, north, start, back;
};
constexpr int kStickDeadZone = 8000; // about a quarter of the throw: a resting stick drifts
constexpr int kMaxPads = 8;

// A controller's inputs as the map binds them: its buttons and each stick's leans. A stick
// leans in eight sectors, so a diagonal holds two of them.
enum PadInput {
    PAD_SOUTH,
    PAD_EAST,
    PAD_WEST,
    PAD_NORTH,
    PAD_START,
    PAD_BACK,
    PAD_DPAD_UP,
    PAD_DPAD_DOWN,
    PAD_DPAD_LEFT,
    PAD_DPAD_RIGHT,
    PAD_LEFT_STICK_UP,
    PAD_LEFT_STICK_DOWN,
    PAD_LEFT_STICK_LEFT,
    PAD_LEFT_STICK_RIGHT,
    PAD_RIGHT_STICK_UP,
    PAD_RIGHT_STICK_DOWN,
    PAD_RIGHT_STICK_LEFT,
    PAD_RIGHT_STICK_RIGHT,
    PAD_INPUT_COUNT
};
bool PadHolds(const PadState &pad, int input); // input: a PadInput

// The game's keys, each named for what it does. The first twelve are the frame's: sampled
// once a frame, and what a demo holds, under the names of their default keys (RETURN
// ESCAPE LEFT UP RIGHT DOWN A D S W X Z, in this order). The others are the player's keys
// around the game, of which only the presses are read. Default keys on the right.
enum GameKey {
    GAME_START, // Enter: start on the title
    GAME_BACK,  // Escape: from a stage to the title, from the title out
    // The arrows: walking, turned by the camera.
    GAME_WALK_LEFT,
    GAME_WALK_UP,
    GAME_WALK_RIGHT,
    GAME_WALK_DOWN,
    GAME_CAMERA_LEFT,  // A
    GAME_CAMERA_RIGHT, // D
    GAME_TILT_DOWN,    // S
    GAME_TILT_UP,      // W
    GAME_JUMP,         // X
    GAME_FIRE,         // Z
    GAME_FRAME_KEYS,
    GAME_PAUSE = GAME_FRAME_KEYS, // P
    GAME_STAGE_PAUSE,             // a controller's Start: pause in a stage (Enter on the title)
    GAME_HUD,                     // H
    GAME_MUTE,                    // M
    GAME_HELP,                    // F1
    GAME_EFFECTS_UP,              // + and =
    GAME_EFFECTS_DOWN,            // -
    GAME_MUSIC_UP,                // ]
    GAME_MUSIC_DOWN,              // [
    GAME_OPTIONS,                 // O, a controller's north: Options, on the title
    GAME_WATCH,                   // V: the best run played back (viewed), from the title
    // The menus' own keys, which no binding moves: the arrows and the d-pad or the left
    // stick, Enter or the south button; the east button backs out (Escape is GAME_BACK).
    GAME_MENU_UP,
    GAME_MENU_DOWN,
    GAME_MENU_LEFT,
    GAME_MENU_RIGHT,
    GAME_MENU_OK,
    GAME_MENU_BACK,
    GAME_KEY_COUNT
};

// The map, one row a binding: an input (a Key, or KEY_PAD + a PadInput of any controller)
// holds a game key. An input may hold several game keys and a game key have several inputs.
enum { KEY_PAD = KEY_COUNT, KEY_INPUT_COUNT = KEY_PAD + PAD_INPUT_COUNT };
struct KeyBinding {
    int input;
    int gameKey;
};
constexpr int kMaxKeyBindings = 96;
const KeyBinding *DefaultKeyMap(int *count); // the keys of the game's help and of demos
// The map from now on: false, and the map unchanged, for more than kMaxKeyBindings rows or
// one out of range. Held inputs hold their new game keys from the next sample on.
bool KeysSetMap(const KeyBinding *rows, int count);

// Backends: what the player did, as it happens.
enum KeyReport {
    KEY_UNUSED,          // no game key has it: a page may leave it to the browser
    KEY_USED,            // a game key has it, or it is the game's otherwise
    KEY_SWITCHES_SCREEN, // F11, or Enter with Alt: the backend switches full screen
};
void KeysReset(bool focused); // a window made or gone: nothing held, latched or counted
// physical names the key wherever the layout moves its label (a scan code), so that it is
// let go of whatever its label reads by then, KEY_NONE included. A repeat is the system's
// auto-repeat. The Enter that switched the screen stays the screen's until it is let go of.
KeyReport KeysReportKey(int key, uint32_t physical, bool down, bool repeat, bool alt);
void KeysReportPad(int pad, const PadState &state); // 0..kMaxPads-1, at each change or poll
void KeysReportPadGone(int pad);                    // unplugged: it holds nothing
void KeysReportFocus(bool focused);                 // lost: every key and touch is let go of
// A touch control holds a game key, or lets it go (the page's controls on a touch screen).
void KeysHoldGameKey(int gameKey, bool held);
// The mouse, or a finger on a touch screen: where it is over the window's area of width x
// height, in which the 640 x 480 picture is shown as large as it fits, aspect kept (the
// bars around it are no place of the picture), and its button.
void KeysReportPointer(int x, int y, int areaWidth, int areaHeight);
void KeysReportPointerButton(bool down);
void KeysReportPointerGone(); // it left the window

// The game. Held now, or pressed since this game key was last sampled: a tap shorter than
// a frame still counts once.
bool KeysSample(int gameKey);
int KeysTakePresses(int gameKey); // presses since the last call for it, auto-repeat not counted
void KeysDropTaps(int kept);      // forgets the taps not yet sampled, but those of game key kept
bool KeysFocused();               // whether the window (in the browser, the page) has the keyboard
// The last key or button pressed since asked (an input of the map, KEY_PAD + a PadInput for
// a controller's), bound or not; KEY_NONE when none was. For the menu that binds keys.
int KeysTakeLastPress();
// The pointer in picture pixels (0..639, 0..479); over: it is over the picture now.
struct PointerState {
    bool over, held;
    int x, y;
};
PointerState KeysPointer();
// Where a point of an area as KeysReportPointer takes it lies in the picture (held: false).
PointerState KeysPointerAt(int x, int y, int areaWidth, int areaHeight);
int KeysTakeClicks(int *x, int *y); // presses since asked; where the last one was
