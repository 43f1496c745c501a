// keys.cpp -- the map from keys and buttons to the game's keys, the latch, the presses
#include "platform/keys.h"

#include <cstring>

static const KeyBinding defaultMap[] = {
    {KEY_ENTER, GAME_START},
    {KEY_KEYPAD_ENTER, GAME_START},
    {KEY_ESCAPE, GAME_BACK},
    {KEY_LEFT, GAME_WALK_LEFT},
    {KEY_UP, GAME_WALK_UP},
    {KEY_RIGHT, GAME_WALK_RIGHT},
    {KEY_DOWN, GAME_WALK_DOWN},
    {'A', GAME_CAMERA_LEFT},
    {'D', GAME_CAMERA_RIGHT},
    {'S', GAME_TILT_DOWN},
    {'W', GAME_TILT_UP},
    {'X', GAME_JUMP},
    {'Z', GAME_FIRE},
    {'P', GAME_PAUSE},
    {'H', GAME_HUD},
    {'M', GAME_MUTE},
    {KEY_F1, GAME_HELP},
    {'+', GAME_EFFECTS_UP},
    {'=', GAME_EFFECTS_UP},
    {KEY_KEYPAD_PLUS, GAME_EFFECTS_UP},
    {'-', GAME_EFFECTS_DOWN},
    {KEY_KEYPAD_MINUS, GAME_EFFECTS_DOWN},
    {']', GAME_MUSIC_UP},
    {'[', GAME_MUSIC_DOWN},
    // A controller: the left stick and the d-pad walk, the right stick moves the camera as
    // W, S, A and D do, south jumps, east and west fire; Start is Enter on the title and
    // pauses in a stage, Back is Escape.
    {KEY_PAD + PAD_DPAD_LEFT, GAME_WALK_LEFT},
    {KEY_PAD + PAD_DPAD_UP, GAME_WALK_UP},
    {KEY_PAD + PAD_DPAD_RIGHT, GAME_WALK_RIGHT},
    {KEY_PAD + PAD_DPAD_DOWN, GAME_WALK_DOWN},
    {KEY_PAD + PAD_LEFT_STICK_LEFT, GAME_WALK_LEFT},
    {KEY_PAD + PAD_LEFT_STICK_UP, GAME_WALK_UP},
    {KEY_PAD + PAD_LEFT_STICK_RIGHT, GAME_WALK_RIGHT},
    {KEY_PAD + PAD_LEFT_STICK_DOWN, GAME_WALK_DOWN},
    {KEY_PAD + PAD_RIGHT_STICK_LEFT, GAME_CAMERA_LEFT},
    {KEY_PAD + PAD_RIGHT_STICK_RIGHT, GAME_CAMERA_RIGHT},
    {KEY_PAD + PAD_RIGHT_STICK_DOWN, GAME_TILT_DOWN},
    {KEY_PAD + PAD_RIGHT_STICK_UP, GAME_TILT_UP},
    {KEY_PAD + PAD_SOUTH, GAME_JUMP},
    {KEY_PAD + PAD_EAST, GAME_FIRE},
    {KEY_PAD + PAD_WEST, GAME_FIRE},
    {KEY_PAD + PAD_START, GAME_START},
    {KEY_PAD + PAD_START, GAME_STAGE_PAUSE},
    {KEY_PAD + PAD_BACK, GAME_BACK},
    {'O', GAME_OPTIONS},
    {'V', GAME_WATCH},
    {KEY_PAD + PAD_NORTH, GAME_OPTIONS},
    // The menus': fixed, whatever the player binds the actions to.
    {KEY_UP, GAME_MENU_UP},
    {KEY_DOWN, GAME_MENU_DOWN},
    {KEY_LEFT, GAME_MENU_LEFT},
    {KEY_RIGHT, GAME_MENU_RIGHT},
    {KEY_ENTER, GAME_MENU_OK},
    {KEY_KEYPAD_ENTER, GAME_MENU_OK},
    {' ', GAME_MENU_OK},
    {KEY_PAD + PAD_DPAD_UP, GAME_MENU_UP},
    {KEY_PAD + PAD_DPAD_DOWN, GAME_MENU_DOWN},
    {KEY_PAD + PAD_DPAD_LEFT, GAME_MENU_LEFT},
    {KEY_PAD + PAD_DPAD_RIGHT, GAME_MENU_RIGHT},
    {KEY_PAD + PAD_LEFT_STICK_UP, GAME_MENU_UP},
    {KEY_PAD + PAD_LEFT_STICK_DOWN, GAME_MENU_DOWN},
    {KEY_PAD + PAD_LEFT_STICK_LEFT, GAME_MENU_LEFT},
    {KEY_PAD + PAD_LEFT_STICK_RIGHT, GAME_MENU_RIGHT},
    {KEY_PAD + PAD_SOUTH, GAME_MENU_OK},
    {KEY_PAD + PAD_EAST, GAME_MENU_BACK},
};
static const int defaultMapSize = int(sizeof defaultMap / sizeof defaultMap[0]);

static KeyBinding keyMap[kMaxKeyBindings];
static int keyMapSize = -1; // the default until set

// A key held down, by the physical key that pressed it.
struct HeldKey {
    uint32_t physical;
    int key;
    bool screen; // it switched the screen: the game never sees it
};
static const int kMaxHeld = 32; // keys beyond so many at once are not held
static HeldKey held[kMaxHeld];
static int heldCount;

static PadState pads[kMaxPads];
static bool padOn[kMaxPads];
static bool touchHeld[GAME_KEY_COUNT];
static bool tapped[GAME_KEY_COUNT]; // pressed since last sampled
static int presses[GAME_KEY_COUNT];
static bool focused = true;
static int lastPress;

static PointerState pointer;
static int clicks, clickX, clickY;

int KeyOfCharacter(int c)
{
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 'A';
    if (c >= ' ' && c <= '~')
        return c;
    return KEY_NONE;
}

const KeyBinding *DefaultKeyMap(int *count)
{
    *count = defaultMapSize;
    return defaultMap;
}

static void UseDefaultMap()
{
    if (keyMapSize < 0) {
        std::memcpy(keyMap, defaultMap, sizeof defaultMap);
        keyMapSize = defaultMapSize;
    }
}

bool KeysSetMap(const KeyBinding *rows, int count)
{
    if (count < 0 || count > kMaxKeyBindings)
        return false;
    for (int i = 0; i < count; i++)
        if (rows[i].input <= KEY_NONE || rows[i].input >= KEY_INPUT_COUNT || rows[i].gameKey < 0 ||
            rows[i].gameKey >= GAME_KEY_COUNT)
            return false;
    std::memcpy(keyMap, rows, sizeof rows[0] * (size_t)count);
    keyMapSize = count;
    return true;
}

// A press of an input: every game key it holds counts it and latches it.
static bool Pressed(int input)
{
    UseDefaultMap();
    lastPress = input;
    bool bound = false;
    for (int i = 0; i < keyMapSize; i++)
        if (keyMap[i].input == input) {
            tapped[keyMap[i].gameKey] = true;
            presses[keyMap[i].gameKey]++;
            bound = true;
        }
    return bound;
}

static bool Bound(int input)
{
    UseDefaultMap();
    for (int i = 0; i < keyMapSize; i++)
        if (keyMap[i].input == input)
            return true;
    return false;
}

void KeysReset(bool focus)
{
    heldCount = 0;
    std::memset(padOn, 0, sizeof padOn);
    std::memset(touchHeld, 0, sizeof touchHeld);
    std::memset(tapped, 0, sizeof tapped);
    std::memset(presses, 0, sizeof presses);
    focused = focus;
    lastPress = KEY_NONE;
    pointer = PointerState();
    clicks = 0;
}

static HeldKey *FindHeld(uint32_t physical)
{
    for (int i = 0; i < heldCount; i++)
        if (held[i].physical == physical)
            return &held[i];
    return nullptr;
}

KeyReport KeysReportKey(int key, uint32_t physical, bool down, bool repeat, bool alt)
{
    if (down && key == KEY_NONE)
        return KEY_UNUSED;
    HeldKey *h = FindHeld(physical);
    if (!down) {
        if (!h)
            return Bound(key) ? KEY_USED : KEY_UNUSED;
        bool used = h->screen || Bound(h->key);
        *h = held[--heldCount];
        return used ? KEY_USED : KEY_UNUSED;
    }
    if (h) // auto-repeat, or a second report of a key held
        return h->screen || Bound(h->key) ? KEY_USED : KEY_UNUSED;
    bool enter = key == KEY_ENTER || key == KEY_KEYPAD_ENTER;
    bool screen = !repeat && (key == KEY_F11 || (enter && alt));
    if (heldCount < kMaxHeld)
        held[heldCount++] = {physical, key, screen};
    if (screen)
        return KEY_SWITCHES_SCREEN;
    // A repeat of a key not seen going down (it was held as the window got the focus)
    // holds it, but is no press.
    bool used = repeat ? Bound(key) : Pressed(key);
    return used ? KEY_USED : KEY_UNUSED;
}

void KeysReportPad(int pad, const PadState &state)
{
    if (pad < 0 || pad >= kMaxPads)
        return;
    for (int input = 0; input < PAD_INPUT_COUNT; input++)
        if (PadHolds(state, input) && !(padOn[pad] && PadHolds(pads[pad], input)))
            Pressed(KEY_PAD + input);
    pads[pad] = state;
    padOn[pad] = true;
}

void KeysReportPadGone(int pad)
{
    if (pad >= 0 && pad < kMaxPads)
        padOn[pad] = false;
}

void KeysReportFocus(bool focus)
{
    focused = focus;
    if (focus)
        return;
    // The keys let go of meanwhile send their release to the window that has the focus.
    heldCount = 0;
    std::memset(touchHeld, 0, sizeof touchHeld);
    pointer.held = false;
}

void KeysHoldGameKey(int gameKey, bool on)
{
    if (gameKey < 0 || gameKey >= GAME_KEY_COUNT)
        return;
    if (on && !touchHeld[gameKey]) {
        tapped[gameKey] = true;
        presses[gameKey]++;
    }
    touchHeld[gameKey] = on;
}

static bool InputHeld(int input)
{
    if (input >= KEY_PAD) {
        for (int p = 0; p < kMaxPads; p++)
            if (padOn[p] && PadHolds(pads[p], input - KEY_PAD))
                return true;
        return false;
    }
    for (int i = 0; i < heldCount; i++)
        if (held[i].key == input && !held[i].screen)
            return true;
    return false;
}

bool KeysSample(int gameKey)
{
    if (gameKey < 0 || gameKey >= GAME_KEY_COUNT)
        return false;
    UseDefaultMap();
    bool down = tapped[gameKey] || touchHeld[gameKey];
    tapped[gameKey] = false;
    for (int i = 0; i < keyMapSize && !down; i++)
        if (keyMap[i].gameKey == gameKey)
            down = InputHeld(keyMap[i].input);
    return down;
}

int KeysTakePresses(int gameKey)
{
    if (gameKey < 0 || gameKey >= GAME_KEY_COUNT)
        return 0;
    int n = presses[gameKey];
    presses[gameKey] = 0;
    return n;
}

void KeysDropTaps(int kept)
{
    for (int k = 0; k < GAME_KEY_COUNT; k++)
        if (k != kept)
            tapped[k] = false;
}

bool KeysFocused()
{
    return focused;
}

int KeysTakeLastPress()
{
    int k = lastPress;
    lastPress = KEY_NONE;
    return k;
}

PointerState KeysPointerAt(int x, int y, int areaWidth, int areaHeight)
{
    PointerState at = {};
    if (areaWidth <= 0 || areaHeight <= 0)
        return at;
    // The picture's place in the area, as the devices letterbox it.
    int64_t w = areaWidth, h = areaHeight, pw = w, ph = w * 480 / 640;
    if (ph > h) {
        ph = h;
        pw = h * 640 / 480;
    }
    int64_t left = (w - pw) / 2, top = (h - ph) / 2;
    int64_t px = ((int64_t)x - left) * 640 / pw, py = ((int64_t)y - top) * 480 / ph;
    at.over = x >= left && x < left + pw && y >= top && y < top + ph;
    at.x = (int)(px < 0 ? 0 : px > 639 ? 639 : px);
    at.y = (int)(py < 0 ? 0 : py > 479 ? 479 : py);
    return at;
}

void KeysReportPointer(int x, int y, int areaWidth, int areaHeight)
{
    if (areaWidth <= 0 || areaHeight <= 0)
        return;
    PointerState at = KeysPointerAt(x, y, areaWidth, areaHeight);
    pointer.over = at.over;
    pointer.x = at.x;
    pointer.y = at.y;
}

void KeysReportPointerButton(bool down)
{
    if (down && !pointer.held && pointer.over) {
        clicks++;
        clickX = pointer.x;
        clickY = pointer.y;
    }
    pointer.held = down;
}

void KeysReportPointerGone()
{
    pointer.over = false;
    pointer.held = false;
}

PointerState KeysPointer()
{
    return pointer;
}

int KeysTakeClicks(int *x, int *y)
{
    int n = clicks;
    clicks = 0;
    if (x)
        *x = clickX;
    if (y)
        *y = clickY;
    return n;
}
