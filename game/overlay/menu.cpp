// menu.cpp -- the pause menu, Options and Keys: their rows, keys, pointer and drawing
#include "overlay/menu.h"

#include <string>

#include "overlay/bindings.h"
#include "overlay/lang.h"
#include "overlay/overlay.h"
#include "overlay/panels.h"
#include "overlay/settings.h"
#include "overlay/text.h"
#include "platform/keys.h"
#include "platform/window.h"

enum RowKind { ROW_SLIDER, ROW_TOGGLE, ROW_CHOICE, ROW_ACTION };

struct MenuRowDef {
    int label;          // its name (overlay/lang.h)
    RowKind kind;       // a slider 0..kVolumeSteps, on and off, one of choices, or an action
    const int *choices; // ROW_CHOICE: the names of its values, ended by -1
    int (*get)();       // its value (not for an action)
    void (*set)(int v); // a new value; for an action, it runs (with 0)
    bool (*shown)();    // null: always there
};

static bool live;
static bool inStage;
static int stack[4], depth;
static int row;          // on the screen on top, among its shown rows
static int waiting = -1; // the action whose key or button is awaited
static int note = -1;    // a text shown under the Keys (TX_KEY_RESERVED)
static std::string noteKey;
static PointerState lastPointer;
static MenuAnswer answer; // an action's answer for the pass

static void Push(int screen);
static void Pop();

// What a change of the settings needs: kept, heard, seen.
static void Changed(bool sound)
{
    OverlaySettingsChanged(sound);
}

// ---------------------------------------------------------------------------
// The rows

static const int languageNames[] = {TX_ENGLISH, TX_JAPANESE, -1};
static const int ghostNames[] = {TX_OFF, TX_ON, TX_GHOST_AFTER, -1}; // by GhostMode

static const MenuRowDef optionRows[] = {
    {TX_OPT_EFFECTS, ROW_SLIDER, nullptr, [] { return settings.effects; },
     [](int v) {
         settings.effects = v;
         settings.muted = 0; // a level is meant to be heard
         Changed(true);
     },
     nullptr},
    {TX_OPT_MUSIC, ROW_SLIDER, nullptr, [] { return settings.music; },
     [](int v) {
         settings.music = v;
         settings.muted = 0;
         Changed(true);
     },
     nullptr},
    {TX_OPT_SOUND, ROW_TOGGLE, nullptr, [] { return settings.muted ? 0 : 1; },
     [](int v) {
         settings.muted = !v;
         Changed(true);
     },
     nullptr},
    {TX_OPT_FULLSCREEN, ROW_TOGGLE, nullptr, [] { return window->Fullscreen() ? 1 : 0; },
     [](int v) { window->SetFullscreen(v != 0); },
     [] { return window && window->CanSwitchScreen(); }},
    {TX_OPT_HUD, ROW_TOGGLE, nullptr, [] { return settings.hud; },
     [](int v) {
         settings.hud = v;
         Changed(false);
     },
     nullptr},
    {TX_OPT_HINTS, ROW_TOGGLE, nullptr, [] { return settings.hints; },
     [](int v) {
         settings.hints = v;
         Changed(false);
     },
     nullptr},
    {TX_OPT_INVERT_TILT, ROW_TOGGLE, nullptr, [] { return settings.invertTilt; },
     [](int v) {
         settings.invertTilt = v;
         if (live)
             ApplyBindings();
         Changed(false);
     },
     nullptr},
    {TX_OPT_LANGUAGE, ROW_CHOICE, languageNames, [] { return CurrentLanguage(); },
     [](int v) {
         settings.language = v;
         UseLanguage(v);
         Changed(false);
         OverlayRebuild(); // every text at once
     },
     nullptr},
    {TX_OPT_KEYS, ROW_ACTION, nullptr, nullptr, [](int) { Push(MENU_KEYS); }, nullptr},
    {TX_OPT_GHOST, ROW_CHOICE, ghostNames, [] { return settings.ghost; },
     [](int v) {
         settings.ghost = v;
         Changed(false);
     },
     nullptr},
    // Watching starts the game afresh from the title: the menu closes for it.
    {TX_OPT_WATCH, ROW_ACTION, nullptr, nullptr,
     [](int) {
         MenuClose();
         OverlayAskToWatch();
     },
     [] { return OverlayCanWatch(); }},
    {TX_OPT_BACK, ROW_ACTION, nullptr, nullptr, [](int) { Pop(); }, nullptr},
};

static void GoOn(int)
{
    answer = MENU_GO_ON;
}

static void LeaveStage(int)
{
    // As Escape does: the frame that goes on sees it held.
    KeysHoldGameKey(GAME_BACK, true);
    KeysHoldGameKey(GAME_BACK, false);
    answer = MENU_BACK_TO_TITLE;
}

static const MenuRowDef pauseRows[] = {
    {TX_GO_ON, ROW_ACTION, nullptr, nullptr, GoOn, nullptr},
    {TX_OPTIONS, ROW_ACTION, nullptr, nullptr, [](int) { Push(MENU_OPTIONS); }, nullptr},
    {TX_KEYS, ROW_ACTION, nullptr, nullptr, [](int) { Push(MENU_KEYS); }, nullptr},
    // A demo being replayed holds its own keys: it cannot be sent back.
    {TX_BACK_TO_TITLE, ROW_ACTION, nullptr, nullptr, LeaveStage, [] { return live && inStage; }},
    // On the title Escape quits, except in a page, where there is nothing to quit to.
    {TX_QUIT_GAME, ROW_ACTION, nullptr, nullptr, LeaveStage,
     [] { return live && !inStage && OverlayEscapeQuits(); }},
};

// The Keys screen: one row an action, then these.
static const MenuRowDef keysTail[] = {
    {TX_RESTORE_DEFAULTS, ROW_ACTION, nullptr, nullptr,
     [](int) {
         RestoreDefaultBindings();
         if (live)
             ApplyBindings();
         Changed(false);
         OverlayRebuild();
     },
     nullptr},
    {TX_OPT_BACK, ROW_ACTION, nullptr, nullptr, [](int) { Pop(); }, nullptr},
};
static const int kKeysTail = (int)(sizeof keysTail / sizeof keysTail[0]);

// The shown rows of a screen: their definitions in order, and their count.
static int ShownRows(int screen, const MenuRowDef **out, int most)
{
    const MenuRowDef *all = nullptr;
    int n = 0;
    if (screen == MENU_OPTIONS) {
        all = optionRows;
        n = (int)(sizeof optionRows / sizeof optionRows[0]);
    } else if (screen == MENU_PAUSE) {
        all = pauseRows;
        n = (int)(sizeof pauseRows / sizeof pauseRows[0]);
    } else if (screen == MENU_KEYS) {
        all = keysTail;
        n = kKeysTail;
    }
    int count = 0;
    for (int i = 0; i < n && count < most; i++)
        if (!all[i].shown || all[i].shown())
            out[count++] = &all[i];
    return count;
}

// Rows of the screen on top, the Keys screen's actions included (as null definitions).
static int RowCount(int screen)
{
    const MenuRowDef *rows[16];
    int n = ShownRows(screen, rows, 16);
    return screen == MENU_KEYS ? ACTION_COUNT + n : n;
}

static const MenuRowDef *RowDef(int screen, int index)
{
    const MenuRowDef *rows[16];
    int n = ShownRows(screen, rows, 16);
    if (screen == MENU_KEYS)
        index -= ACTION_COUNT;
    return index >= 0 && index < n ? rows[index] : nullptr;
}

// ---------------------------------------------------------------------------
// Layout and pictures

struct Layout {
    int width, x, y, rowsTop, rowH;
};
static const int kRowH = 25;

static Sprite cards[MENU_KEYS + 1]; // each screen's plate with its heading and row names
static Sprite numbers[kVolumeSteps + 1];
static Sprite valueNames[TEXT_COUNT]; // the names of values (On, Off, a choice's), when used
static Sprite keyNames[ACTION_COUNT], padNames[ACTION_COUNT];
static Sprite prompt, noteSprite;
static int cardHeight[MENU_KEYS + 1];
static const MenuRowDef *cardRows[MENU_KEYS + 1][16]; // the rows each card was set with
static int cardRowCount[MENU_KEYS + 1];

static int Width(int screen)
{
    return screen == MENU_KEYS ? 540 : screen == MENU_PAUSE ? 300 : 460;
}

static int TopOf(int screen)
{
    int heading = 8 + TextLineHeight(FACE_HEADING);
    return screen == MENU_KEYS ? heading + TextLineHeight(FACE_BODY) : heading;
}

static Layout LayoutOf(int screen)
{
    Layout l;
    l.width = Width(screen);
    l.rowH = screen == MENU_KEYS ? 23 : kRowH;
    l.x = (640 - l.width) / 2;
    int h = cardHeight[screen];
    // The pause menu leaves room for the keys beneath it.
    l.y = screen == MENU_PAUSE ? 60 : (480 - h) / 2;
    l.rowsTop = l.y + TopOf(screen);
    return l;
}

static int HeadingOf(int screen)
{
    return screen == MENU_PAUSE ? TX_PAUSED : screen == MENU_KEYS ? TX_KEYS : TX_OPTIONS;
}

static Image ScreenCard(int screen)
{
    int width = Width(screen), rowH = screen == MENU_KEYS ? 23 : kRowH;
    int rows = RowCount(screen);
    int top = TopOf(screen);
    int height = top + rows * rowH + TextLineHeight(FACE_BODY) + 14;
    Image img = Plate(width, height, 0.94f);
    const char *heading = TextOf(HeadingOf(screen));
    ComposeText(&img, FACE_HEADING, heading, (width - TextWidth(FACE_HEADING, heading)) / 2,
                8 + TextAscent(FACE_HEADING) + 2, 0xFFFFFF);
    int base = TextAscent(FACE_BODY) + (rowH - TextLineHeight(FACE_BODY)) / 2 + 2;
    if (screen == MENU_KEYS) {
        int y = 8 + TextLineHeight(FACE_HEADING) + TextAscent(FACE_BODY);
        ComposeText(&img, FACE_BODY, TextOf(TX_HELP_KEYBOARD), 250, y, kHintColor);
        ComposeText(&img, FACE_BODY, TextOf(TX_HELP_CONTROLLER), 390, y, kHintColor);
    }
    for (int i = 0; i < rows; i++) {
        const MenuRowDef *d = RowDef(screen, i);
        int label = d ? d->label : actionInfo[i].text;
        const char *text = TextOf(label);
        int y = top + i * rowH + base;
        if (screen == MENU_PAUSE || (d && d->kind == ROW_ACTION && screen != MENU_PAUSE))
            ComposeText(&img, FACE_BODY, text,
                        screen == MENU_PAUSE ? (width - TextWidth(FACE_BODY, text)) / 2 : 24, y,
                        screen == MENU_PAUSE ? kTextColor : kKeyColor);
        else
            ComposeText(&img, FACE_BODY, text, 24, y, kTextColor);
    }
    int hint = screen == MENU_KEYS ? TX_KEYS_HINT : TX_MENU_HINT;
    const char *h = TextOf(hint);
    ComposeText(&img, FACE_BODY, h, (width - TextWidth(FACE_BODY, h)) / 2,
                top + rows * rowH + TextAscent(FACE_BODY) + 6, kHintColor);
    return img;
}

// Composed when first shown.
static const Sprite &ValueName(int text)
{
    if (!valueNames[text].texture)
        valueNames[text] = TextSprite(FACE_BODY, TextOf(text), kKeyColor);
    return valueNames[text];
}

static void BuildKeyNames()
{
    for (int a = 0; a < ACTION_COUNT; a++) {
        ReleaseSprite(keyNames[a]);
        ReleaseSprite(padNames[a]);
        keyNames[a] = TextSprite(FACE_BODY, KeyLabel(settings.keys[a]), kKeyColor);
        padNames[a] = TextSprite(FACE_BODY, PadLabel(settings.pads[a]), kKeyColor);
    }
}

void MenuRelease()
{
    for (Sprite &s : cards)
        ReleaseSprite(s);
    for (Sprite &s : numbers)
        ReleaseSprite(s);
    for (Sprite &s : valueNames)
        ReleaseSprite(s);
    for (int a = 0; a < ACTION_COUNT; a++) {
        ReleaseSprite(keyNames[a]);
        ReleaseSprite(padNames[a]);
    }
    ReleaseSprite(prompt);
    ReleaseSprite(noteSprite);
}

static void BuildCard(int s)
{
    ReleaseSprite(cards[s]);
    Image img = ScreenCard(s);
    cardHeight[s] = img.height;
    cards[s] = MakeSprite(img);
    cardRowCount[s] = ShownRows(s, cardRows[s], 16);
}

// A screen whose rows differ from those its card was set with (the pause menu's last row
// in a stage and on the title, Options' rows that show only sometimes) is set again.
static void CardUpToDate(int s)
{
    const MenuRowDef *rows[16];
    int n = ShownRows(s, rows, 16);
    bool same = n == cardRowCount[s];
    for (int i = 0; same && i < n; i++)
        same = rows[i] == cardRows[s][i];
    if (!same && cards[s].texture)
        BuildCard(s);
}

void MenuBuild()
{
    MenuRelease();
    for (int s = MENU_PAUSE; s <= MENU_KEYS; s++)
        BuildCard(s);
    for (int i = 0; i <= kVolumeSteps; i++)
        numbers[i] = TextSprite(FACE_BODY, std::to_string(i), kKeyColor);
    BuildKeyNames();
}

void MenuStartUp(bool isLive)
{
    live = isLive;
    depth = 0;
    row = 0;
    waiting = note = -1;
    lastPointer = PointerState();
}

// ---------------------------------------------------------------------------
// The stack

int MenuShown()
{
    return depth > 0 ? stack[depth - 1] : MENU_NONE;
}

int MenuRow()
{
    return row;
}

bool MenuWaiting()
{
    return waiting >= 0;
}

// Presses and clicks made before the menu showed are not its own.
static void Forget()
{
    for (int k = GAME_MENU_UP; k <= GAME_MENU_BACK; k++)
        KeysTakePresses(k);
    KeysTakeClicks(nullptr, nullptr);
    KeysTakeLastPress();
    lastPointer = KeysPointer();
}

int MenuRowLabel(int index)
{
    int s = MenuShown();
    if (s < MENU_PAUSE || s > MENU_KEYS)
        return -1;
    if (s == MENU_KEYS)
        index -= ACTION_COUNT;
    return index >= 0 && index < cardRowCount[s] ? cardRows[s][index]->label : -1;
}

static void Push(int screen)
{
    if (screen >= MENU_PAUSE && screen <= MENU_KEYS)
        CardUpToDate(screen);
    if (depth < 4)
        stack[depth++] = screen;
    row = 0;
    waiting = note = -1;
}

// Back out one level; what the player changed is kept at once.
static void Pop()
{
    if (depth > 0)
        depth--;
    row = 0;
    waiting = note = -1;
    SettingsSave();
    if (depth == 0)
        answer = MENU_GO_ON;
}

void MenuOpen(int screen, bool stage)
{
    inStage = stage;
    depth = 0;
    Push(screen);
    Forget();
}

void MenuClose()
{
    depth = 0;
    waiting = note = -1;
    SettingsSave();
}

// ---------------------------------------------------------------------------
// Keys and the pointer

static void Change(const MenuRowDef *d, int by)
{
    if (!d || d->kind == ROW_ACTION)
        return;
    int v = d->get();
    if (d->kind == ROW_SLIDER) {
        v += by;
        v = v < 0 ? 0 : v > kVolumeSteps ? kVolumeSteps : v;
    } else if (d->kind == ROW_TOGGLE) {
        v = !v;
    } else {
        int n = 0;
        while (d->choices[n] >= 0)
            n++;
        v = ((v + by) % n + n) % n;
    }
    if (v != d->get())
        d->set(v);
}

static void Take(int screen, int index)
{
    if (screen == MENU_KEYS && index < ACTION_COUNT) {
        waiting = index;
        note = -1;
        KeysTakeLastPress();
        ReleaseSprite(prompt);
        prompt =
            TextSprite(FACE_BODY, TextFill(TX_PRESS_FOR, TextOf(actionInfo[index].text)), 0xFFFFFF);
        return;
    }
    const MenuRowDef *d = RowDef(screen, index);
    if (!d)
        return;
    if (d->kind == ROW_ACTION)
        d->set(0);
    else
        Change(d, 1);
}

// The row under the pointer, -1 for none.
static int RowAt(int screen, int x, int y)
{
    Layout l = LayoutOf(screen);
    if (x < l.x + 8 || x >= l.x + l.width - 8 || y < l.rowsTop)
        return -1;
    int i = (y - l.rowsTop) / l.rowH;
    return i < RowCount(screen) ? i : -1;
}

static const int kSliderLeft = 250, kSliderWidth = 120; // from the card's left

bool MenuRowRect(int index, int *x, int *y, int *w, int *h)
{
    int screen = MenuShown();
    if (screen == MENU_NONE || index < 0 || index >= RowCount(screen))
        return false;
    Layout l = LayoutOf(screen);
    *x = l.x + 10;
    *y = l.rowsTop + index * l.rowH;
    *w = l.width - 20;
    *h = l.rowH;
    return true;
}

// A key or button for the action awaited; Escape or a controller's Back cancels.
static void TakeBinding(int last, int clicks)
{
    if (clicks > 0 || last == KEY_ESCAPE || last == KEY_PAD + PAD_BACK) {
        waiting = -1;
        return;
    }
    if (last == KEY_NONE)
        return;
    if (InputReserved(last)) {
        note = TX_KEY_RESERVED;
        ReleaseSprite(noteSprite);
        std::string name = last >= KEY_PAD ? PadLabel(last - KEY_PAD) : KeyLabel(last);
        noteSprite = TextSprite(FACE_BODY, TextFill(TX_KEY_RESERVED, name), kHintColor);
        return;
    }
    BindInput(waiting, last);
    if (live)
        ApplyBindings();
    waiting = note = -1;
    Changed(false);
    OverlayRebuild(); // the keys as bound, everywhere they are shown
}

MenuAnswer MenuKeys(bool escape)
{
    answer = MENU_STAY;
    if (depth == 0)
        return MENU_GO_ON;
    int up = KeysTakePresses(GAME_MENU_UP), down = KeysTakePresses(GAME_MENU_DOWN);
    int left = KeysTakePresses(GAME_MENU_LEFT), right = KeysTakePresses(GAME_MENU_RIGHT);
    int ok = KeysTakePresses(GAME_MENU_OK), back = KeysTakePresses(GAME_MENU_BACK);
    int cx = 0, cy = 0;
    int clicks = KeysTakeClicks(&cx, &cy);
    int last = KeysTakeLastPress();
    int screen = MenuShown();
    if (waiting >= 0) {
        TakeBinding(last, clicks);
        return MENU_STAY;
    }
    int rows = RowCount(screen);
    if (escape || back > 0) {
        if (depth == 1 && screen == MENU_PAUSE)
            return escape ? MENU_BACK_TO_TITLE : MENU_GO_ON; // Escape keeps its meaning
        Pop();
        return answer;
    }
    // The pointer chooses the row it moves over.
    PointerState p = KeysPointer();
    if (p.over && (p.x != lastPointer.x || p.y != lastPointer.y)) {
        int at = RowAt(screen, p.x, p.y);
        if (at >= 0)
            row = at;
    }
    lastPointer = p;
    if (rows > 0)
        row = ((row + down - up) % rows + rows) % rows;
    const MenuRowDef *d = RowDef(screen, row);
    if (left || right)
        Change(d, right - left);
    for (int i = 0; i < ok && answer == MENU_STAY && MenuShown() == screen; i++)
        Take(screen, row);
    if (clicks > 0 && answer == MENU_STAY && MenuShown() == screen) {
        int at = RowAt(screen, cx, cy);
        if (at >= 0) {
            row = at;
            d = RowDef(screen, at);
            Layout l = LayoutOf(screen);
            int sx = cx - l.x - kSliderLeft;
            if (d && d->kind == ROW_SLIDER) {
                int v = (sx * kVolumeSteps + kSliderWidth / 2) / kSliderWidth;
                v = v < 0 ? 0 : v > kVolumeSteps ? kVolumeSteps : v;
                if (v != d->get())
                    d->set(v);
            } else {
                Take(screen, at);
            }
        }
    }
    return answer;
}

// ---------------------------------------------------------------------------
// Drawing

void DrawMenu()
{
    int screen = MenuShown();
    if (screen == MENU_NONE)
        return;
    Layout l = LayoutOf(screen);
    DrawSprite(cards[screen], l.x, l.y, 255);
    int rows = RowCount(screen);
    DrawBox(l.x + 10, l.rowsTop + row * l.rowH, l.width - 20, l.rowH, 0x40FFC860);
    int textTop = (l.rowH - TextLineHeight(FACE_BODY)) / 2 + 1;
    for (int i = 0; i < rows; i++) {
        int y = l.rowsTop + i * l.rowH;
        if (screen == MENU_KEYS && i < ACTION_COUNT) {
            if (waiting == i) {
                DrawBox(l.x + 244, y + 3, l.width - 260, l.rowH - 6, 0x90FFC860);
                continue;
            }
            DrawSprite(keyNames[i], l.x + 248, y + textTop - 1, 255);
            DrawSprite(padNames[i], l.x + 388, y + textTop - 1, 255);
            continue;
        }
        const MenuRowDef *d = RowDef(screen, i);
        if (!d || d->kind == ROW_ACTION)
            continue;
        int v = d->get();
        int vx = l.x + kSliderLeft;
        if (d->kind == ROW_SLIDER) {
            DrawBox(vx, y + l.rowH / 2 - 4, kSliderWidth, 8, 0xDC323232);
            if (v > 0)
                DrawBox(vx, y + l.rowH / 2 - 4, kSliderWidth * v / kVolumeSteps, 8, 0xFFFFC860);
            DrawSprite(numbers[v < 0              ? 0
                               : v > kVolumeSteps ? kVolumeSteps
                                                  : v],
                       vx + kSliderWidth + 12, y + textTop - 1, 255);
        } else {
            int n = 0;
            while (d->kind == ROW_CHOICE && d->choices[n] >= 0)
                n++;
            int name = d->kind == ROW_TOGGLE ? (v ? TX_ON : TX_OFF)
                       : v >= 0 && v < n     ? d->choices[v]
                                             : -1;
            if (name >= 0)
                DrawSprite(ValueName(name), vx, y + textTop - 1, 255);
        }
    }
    if (screen == MENU_KEYS && (waiting >= 0 || note >= 0)) {
        const Sprite &s = note >= 0 ? noteSprite : prompt;
        int y = l.y + cardHeight[screen] + 6;
        DrawBox((640 - s.width) / 2 - 8, y - 2, s.width + 16, s.height + 4, 0xE0100C1A);
        DrawSprite(s, (640 - s.width) / 2, y, 255);
    }
}
