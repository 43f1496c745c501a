// web_window.cpp -- the page as the game's window: keyboard, gamepads, focus, full screen
// and messages, on emscripten/html5.h (the WebGL context is made by web_gl_surface.cpp)
#include "platform/web/web_window.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/headless/headless.h"
#include "platform/keys.h"
#include "platform/web/web_page.h"
#include "platform/window.h"

static bool quitRequested;
static bool listening;
static int padCount;

static const char *const kTarget = EMSCRIPTEN_EVENT_TARGET_WINDOW;

// The key of a keyboard event: by its label in the active layout, as on the desktop; a
// layout without Latin letters falls back to the key's place (code "KeyZ", "Digit7").
static int KeyOf(const EmscriptenKeyboardEvent &e)
{
    static const struct {
        const char *name;
        int key;
    } byCode[] = {{"NumpadEnter", KEY_KEYPAD_ENTER},    {"NumpadAdd", KEY_KEYPAD_PLUS},
                  {"NumpadSubtract", KEY_KEYPAD_MINUS}, {"ShiftLeft", KEY_LEFT_SHIFT},
                  {"ShiftRight", KEY_RIGHT_SHIFT},      {"ControlLeft", KEY_LEFT_CONTROL},
                  {"ControlRight", KEY_RIGHT_CONTROL}},
      byKey[] = {{"Enter", KEY_ENTER},         {"Escape", KEY_ESCAPE},  {"Tab", KEY_TAB},
                 {"Backspace", KEY_BACKSPACE}, {"ArrowLeft", KEY_LEFT}, {"ArrowUp", KEY_UP},
                 {"ArrowRight", KEY_RIGHT},    {"ArrowDown", KEY_DOWN}};
    for (const auto &n : byCode)
        if (std::strcmp(e.code, n.name) == 0)
            return n.key;
    for (const auto &n : byKey)
        if (std::strcmp(e.key, n.name) == 0)
            return n.key;
    if (e.key[0] == 'F' && std::isdigit((unsigned char)e.key[1])) {
        int f = std::atoi(e.key + 1);
        return f >= 1 && f <= 12 ? KEY_F1 + f - 1 : KEY_NONE;
    }
    if (e.key[0] && !e.key[1])
        if (int key = KeyOfCharacter((unsigned char)e.key[0]))
            return key;
    if ((std::strncmp(e.code, "Key", 3) == 0 && e.code[3] && !e.code[4]) ||
        (std::strncmp(e.code, "Digit", 5) == 0 && e.code[5] && !e.code[6]))
        return KeyOfCharacter((unsigned char)e.code[std::strlen(e.code) - 1]);
    return KEY_NONE;
}

// The physical key: its code ("KeyZ"), whatever the modifiers do to its label.
static uint32_t PhysicalOf(const EmscriptenKeyboardEvent &e)
{
    uint32_t h = 2166136261u;
    for (const char *c = e.code[0] ? e.code : e.key; *c; c++)
        h = (h ^ (unsigned char)*c) * 16777619u;
    return h;
}

// Keys the page would scroll or act on; the game takes them while it runs.
static bool PageWouldUse(const EmscriptenKeyboardEvent &e)
{
    static const char *const keys[] = {
        "ArrowLeft", "ArrowUp", "ArrowRight", "ArrowDown", " ",   "PageUp",   "PageDown", "Home",
        "End",       "Enter",   "Escape",     "Backspace", "Tab", "Spacebar", "/",        "'"};
    for (const char *k : keys)
        if (std::strcmp(e.key, k) == 0)
            return true;
    return false;
}

static void ToggleFullscreen()
{
    EmscriptenFullscreenChangeEvent fs;
    if (emscripten_get_fullscreen_status(&fs) == EMSCRIPTEN_RESULT_SUCCESS && fs.isFullscreen)
        emscripten_exit_fullscreen();
    else
        emscripten_request_fullscreen("#stage", EM_FALSE);
}

static EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent *e, void *)
{
    if (e->ctrlKey || e->metaKey || e->altKey)
        return EM_FALSE; // the browser's own shortcuts
    KeyReport r = KeysReportKey(KeyOf(*e), PhysicalOf(*e), true, e->repeat, false);
    if (r == KEY_SWITCHES_SCREEN) {
        ToggleFullscreen(); // a key press is a user gesture, which full screen needs
        return EM_TRUE;
    }
    // F1 would open the browser's help.
    return r == KEY_USED || PageWouldUse(*e);
}

static EM_BOOL OnKeyUp(int, const EmscriptenKeyboardEvent *e, void *)
{
    // Let go of by the physical key that pressed it, whatever the modifiers do to its label.
    KeyReport r = KeysReportKey(KeyOf(*e), PhysicalOf(*e), false, false, false);
    return r == KEY_USED || PageWouldUse(*e);
}

// Keys held while the page loses focus never send their key-up here.
static EM_BOOL OnBlur(int, const EmscriptenFocusEvent *, void *)
{
    KeysReportFocus(false);
    return EM_FALSE;
}

static EM_BOOL OnFocus(int, const EmscriptenFocusEvent *, void *)
{
    KeysReportFocus(true);
    return EM_FALSE;
}

static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent *e, void *)
{
    if (e->hidden)
        KeysReportFocus(false);
    return EM_FALSE;
}

// The mouse over the canvas, and a finger on it: the canvas's box on the page is its area.
static void PointerOnCanvas(double x, double y)
{
    double w = 0, h = 0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    KeysReportPointer((int)x, (int)y, (int)w, (int)h);
}

static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent *e, void *)
{
    PointerOnCanvas(e->targetX, e->targetY);
    if (e->button == 0 && type == EMSCRIPTEN_EVENT_MOUSEDOWN)
        KeysReportPointerButton(true);
    if (e->button == 0 && type == EMSCRIPTEN_EVENT_MOUSEUP)
        KeysReportPointerButton(false);
    if (type == EMSCRIPTEN_EVENT_MOUSELEAVE)
        KeysReportPointerGone();
    return EM_FALSE;
}

// A tap is the mouse's click; taken here, the browser makes no mouse events of it too.
static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent *e, void *)
{
    if (e->numTouches < 1)
        return EM_FALSE;
    const EmscriptenTouchPoint &t = e->touches[0];
    PointerOnCanvas(t.targetX, t.targetY);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART)
        KeysReportPointerButton(true);
    if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
        KeysReportPointerButton(false);
        KeysReportPointerGone();
    }
    return EM_TRUE;
}

// clang-format off
EM_JS(void, WebLanguageJs, (char *buf, int size), {
    stringToUTF8(String(navigator.language || "en"), buf, size);
});
// clang-format on

// navigator.language, "ja-JP" or "ja": two lower-case letters.
static const char *Language()
{
    static char code[16];
    WebLanguageJs(code, sizeof code);
    if (code[0] < 'a' || code[0] > 'z' || code[1] < 'a' || code[1] > 'z')
        return "en";
    code[2] = 0;
    return code;
}

static void SampleGamepads()
{
    padCount = 0;
    int n = 0;
    if (emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS)
        n = emscripten_get_num_gamepads();
    for (int i = 0; i < kMaxPads; i++) {
        EmscriptenGamepadEvent g;
        if (i >= n || emscripten_get_gamepad_status(i, &g) != EMSCRIPTEN_RESULT_SUCCESS ||
            !g.connected || std::strcmp(g.mapping, "standard") != 0 || g.numAxes < 4 ||
            g.numButtons < 16) {
            // Only the standard layout says which button is where.
            KeysReportPadGone(i);
            continue;
        }
        padCount++;
        auto axis = [&g](int k) {
            double v = g.axis[k] < -1 ? -1 : g.axis[k] > 1 ? 1 : g.axis[k];
            return (int)(v * 32767);
        };
        auto button = [&g](int k) { return g.digitalButton[k] != 0; };
        PadState p = {axis(0),    axis(1),    axis(2),    axis(3),   button(12),
                      button(13), button(14), button(15), button(0), button(1),
                      button(2),  button(3),  button(9),  button(8)};
        KeysReportPad(i, p);
    }
}

static bool Create()
{
    quitRequested = false;
    if (listening)
        return true;
    // Full screen is asked for with the page's button or F11: a browser grants it only
    // from a click or key.
    emscripten_set_keydown_callback(kTarget, nullptr, EM_FALSE, OnKeyDown);
    emscripten_set_keyup_callback(kTarget, nullptr, EM_FALSE, OnKeyUp);
    emscripten_set_blur_callback(kTarget, nullptr, EM_FALSE, OnBlur);
    emscripten_set_focus_callback(kTarget, nullptr, EM_FALSE, OnFocus);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    emscripten_set_mousedown_callback("#canvas", nullptr, EM_FALSE, OnMouse);
    emscripten_set_mouseup_callback("#canvas", nullptr, EM_FALSE, OnMouse);
    emscripten_set_mousemove_callback("#canvas", nullptr, EM_FALSE, OnMouse);
    emscripten_set_mouseleave_callback("#canvas", nullptr, EM_FALSE, OnMouse);
    emscripten_set_touchstart_callback("#canvas", nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchmove_callback("#canvas", nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchend_callback("#canvas", nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchcancel_callback("#canvas", nullptr, EM_FALSE, OnTouch);
    listening = true;
    return true;
}

static bool PumpEvents()
{
    SampleGamepads();
    return quitRequested;
}

struct WebWindow : Window {
    bool Create(bool, const char *) override { return ::Create(); }
    // The page keeps its canvas, its listeners and its focus for the next game.
    void Destroy() override { KeysReset(KeysFocused()); }
    bool PumpEvents() override { return ::PumpEvents(); }
    // The page asks for full screen with its own button; the game starts in the page.
    int AskYesNo(const char *, const char *) override { return MSG_NO; }
    void ShowError(const char *caption, const char *text) override
    {
        std::fprintf(stderr, "quillmoor: %s: %s\n", caption, text);
        WebPageShowError(caption, text);
    }
    int ControllerCount() override { return padCount; }
    void UseTexts(const WindowTexts &) override {} // the page never fails to be a window
    bool CanSwitchScreen() override { return false; }
    bool Fullscreen() override { return false; }
    void SetFullscreen(bool) override {}
    const char *Language() override { return ::Language(); }
};

// --headless in the page: the headless twin, but it hands the browser its turn now and
// then, as nothing paces it.
struct WebHeadlessWindow : Window {
    Window *twin = HeadlessWindow();
    double lastYield = 0;
    bool Create(bool fullscreen, const char *caption) override
    {
        return twin->Create(fullscreen, caption);
    }
    void Destroy() override { twin->Destroy(); }
    bool PumpEvents() override
    {
        double now = emscripten_get_now();
        if (now - lastYield > 100) {
            WebYield();
            lastYield = emscripten_get_now();
        }
        return twin->PumpEvents();
    }
    int ControllerCount() override { return twin->ControllerCount(); }
    int AskYesNo(const char *caption, const char *text) override
    {
        return twin->AskYesNo(caption, text);
    }
    void ShowError(const char *caption, const char *text) override
    {
        twin->ShowError(caption, text);
    }
    void UseTexts(const WindowTexts &t) override { twin->UseTexts(t); }
    bool CanSwitchScreen() override { return false; }
    bool Fullscreen() override { return false; }
    void SetFullscreen(bool) override {}
    const char *Language() override { return twin->Language(); }
};

Window *WebWindowBackend()
{
    static WebWindow w;
    return &w;
}

Window *WebHeadlessWindow()
{
    static struct WebHeadlessWindow w;
    return &w;
}

// The page's touch controls hold the game's keys here (GameKey numbers, platform/keys.h),
// between frames, as the keyboard does: a tap shorter than a frame still counts in the
// next one, and the game (its trace, a recording) cannot tell a touch from a key.
extern "C" EMSCRIPTEN_KEEPALIVE void WebTouchKey(int gameKey, int down)
{
    KeysHoldGameKey(gameKey, down != 0);
}

// A finger the page hands to the game's own screens: the pointer, as a finger on the canvas
// itself is, at (x, y) of the canvas's box of width x height. phase: 1 it came down, 0 it
// moved, -1 it was lifted (or lost).
extern "C" EMSCRIPTEN_KEEPALIVE void WebTouchPointer(int x, int y, int width, int height, int phase)
{
    KeysReportPointer(x, y, width, height);
    if (phase > 0)
        KeysReportPointerButton(true);
    if (phase < 0) {
        KeysReportPointerButton(false);
        KeysReportPointerGone();
    }
}
