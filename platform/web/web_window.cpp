// web_window.cpp -- the page as the game's window: keyboard, gamepads, the page's touch
// controls, focus, full screen and messages, on emscripten/html5.h (the WebGL context is
// made by web_gl_surface.cpp)
#include "platform/web/web_window.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/headless/headless.h"
#include "platform/shared/pad.h"
#include "platform/web/web_page.h"
#include "platform/window.h"

static bool quitRequested;
static bool listening;
static bool focused = true;

// Keys by virtual-key code. A key pressed and let go between two frames still counts as
// down in the next one: the browser hands over its events in batches between frames.
static bool held[256], pressed[256];
static int heldVk[64];        // for each physical key now down, the virtual key it pressed
static char heldCode[64][32]; // and its KeyboardEvent.code
static bool padKeys[256];
static bool touchKeys[256]; // held by the page's touch controls (WebTouchKey)
// Presses of the player's own keys (KeyPresses), by virtual-key code.
static int presses[256];
static bool padStartWas[8];
static int padCount;

static const char *const kTarget = EMSCRIPTEN_EVENT_TARGET_WINDOW;

// The key's label in the active layout, as on the desktop; a layout without Latin
// letters falls back to the key's place (code "KeyZ").
static int VirtualKeyOf(const EmscriptenKeyboardEvent &e)
{
    static const struct {
        const char *key;
        int vk;
    } named[] = {{"Enter", VK_RETURN}, {"Escape", VK_ESCAPE},    {"ArrowLeft", VK_LEFT},
                 {"ArrowUp", VK_UP},   {"ArrowRight", VK_RIGHT}, {"ArrowDown", VK_DOWN}};
    for (const auto &n : named)
        if (std::strcmp(e.key, n.key) == 0)
            return n.vk;
    if (e.key[0] && !e.key[1] && std::isalpha((unsigned char)e.key[0]))
        return std::toupper((unsigned char)e.key[0]);
    if (std::strncmp(e.code, "Key", 3) == 0 && e.code[3] && !e.code[4])
        return std::toupper((unsigned char)e.code[3]);
    return 0;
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

// The player's keys around the game, by the key's label; 0 for the others.
static int PlayerKeyOf(const EmscriptenKeyboardEvent &e)
{
    static const struct {
        const char *key;
        int vk;
    } named[] = {
        {"Escape", VK_ESCAPE}, {"F1", VK_F1},      {"+", VK_PLUS}, {"=", VK_PLUS}, {"-", VK_MINUS},
        {"[", VK_LBRACKET},    {"]", VK_RBRACKET}, {"h", VK_H},    {"H", VK_H},    {"m", VK_M},
        {"M", VK_M},           {"p", VK_P},        {"P", VK_P}};
    for (const auto &n : named)
        if (std::strcmp(e.key, n.key) == 0)
            return n.vk;
    return 0;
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
    if (std::strcmp(e->key, "F11") == 0) {
        ToggleFullscreen(); // a key press is a user gesture, which full screen needs
        return EM_TRUE;
    }
    int player = PlayerKeyOf(*e);
    if (player && !e->repeat)
        presses[player]++;
    int vk = VirtualKeyOf(*e);
    if (player && !vk)
        return EM_TRUE; // F1 would open the browser's help
    if (vk) {
        held[vk] = pressed[vk] = true;
        int slot = -1;
        for (int i = 0; i < 64; i++) {
            if (heldVk[i] && std::strcmp(heldCode[i], e->code) == 0) {
                slot = i; // a repeat
                break;
            }
            if (!heldVk[i] && slot < 0)
                slot = i;
        }
        if (slot >= 0) {
            heldVk[slot] = vk;
            std::snprintf(heldCode[slot], sizeof heldCode[slot], "%s", e->code);
        }
        return EM_TRUE;
    }
    return PageWouldUse(*e);
}

static void RecountHeld()
{
    std::memset(held, 0, sizeof held);
    for (int v : heldVk)
        if (v)
            held[v] = true;
}

static EM_BOOL OnKeyUp(int, const EmscriptenKeyboardEvent *e, void *)
{
    // Released by the physical key that pressed it, whatever the modifiers do to its label.
    for (int i = 0; i < 64; i++)
        if (heldVk[i] && std::strcmp(heldCode[i], e->code) == 0)
            heldVk[i] = 0;
    RecountHeld();
    return VirtualKeyOf(*e) != 0 || PageWouldUse(*e);
}

static void ReleaseAllKeys()
{
    std::memset(heldVk, 0, sizeof heldVk);
    std::memset(touchKeys, 0, sizeof touchKeys);
    RecountHeld();
}

static bool IsPlayerKey(int vk)
{
    static const int keys[] = {VK_ESCAPE,   VK_F1, VK_PLUS, VK_MINUS, VK_LBRACKET,
                               VK_RBRACKET, VK_H,  VK_M,    VK_P};
    for (int k : keys)
        if (k == vk)
            return true;
    return false;
}

// The page's touch controls hold and let go of the game's keys here, between frames, as
// the keyboard does: a tap shorter than a frame still counts in the next one, and the
// game (its trace, a recording) cannot tell a touch from a key.
extern "C" EMSCRIPTEN_KEEPALIVE void WebTouchKey(int vk, int down)
{
    if (vk <= 0 || vk >= 256)
        return;
    if (down && !touchKeys[vk]) {
        pressed[vk] = true;
        if (IsPlayerKey(vk))
            presses[vk]++;
    }
    touchKeys[vk] = down != 0;
}

// Keys held while the page loses focus never send their key-up here.
static EM_BOOL OnBlur(int, const EmscriptenFocusEvent *, void *)
{
    focused = false;
    ReleaseAllKeys();
    return EM_FALSE;
}

static EM_BOOL OnFocus(int, const EmscriptenFocusEvent *, void *)
{
    focused = true;
    return EM_FALSE;
}

static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent *e, void *)
{
    if (e->hidden) {
        focused = false;
        ReleaseAllKeys();
    }
    return EM_FALSE;
}

static void SampleGamepads()
{
    std::memset(padKeys, 0, sizeof padKeys);
    padCount = 0;
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS)
        return;
    int n = emscripten_get_num_gamepads();
    for (int i = 0; i < n; i++) {
        EmscriptenGamepadEvent g;
        bool start = false;
        if (emscripten_get_gamepad_status(i, &g) != EMSCRIPTEN_RESULT_SUCCESS || !g.connected ||
            std::strcmp(g.mapping, "standard") != 0 || g.numAxes < 4 || g.numButtons < 16) {
            // Only the standard layout says which button is where.
            if (i < 8)
                padStartWas[i] = false;
            continue;
        }
        padCount++;
        start = g.digitalButton[9] != 0;
        if (i < 8) {
            presses[VK_PAD_START] += start && !padStartWas[i];
            padStartWas[i] = start;
        }
        auto axis = [&g](int k) {
            double v = g.axis[k] < -1 ? -1 : g.axis[k] > 1 ? 1 : g.axis[k];
            return (int)(v * 32767);
        };
        auto button = [&g](int k) { return g.digitalButton[k] != 0; };
        PadState p = {axis(0),    axis(1),    axis(2),    axis(3),   button(12),
                      button(13), button(14), button(15), button(0), button(1),
                      button(2),  button(9),  button(8)};
        static const int vks[] = {VK_RETURN, VK_ESCAPE, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN,
                                  VK_A,      VK_D,      VK_S,    VK_W,  VK_X,     VK_Z};
        for (int vk : vks)
            if (PadHoldsKey(p, vk))
                padKeys[vk] = true;
    }
}

static bool tapSeen[256]; // the frame that saw a tap has polled it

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
    listening = true;
    return true;
}

static bool PumpEvents()
{
    // Taps seen by the last frame are done with; held keys stay down.
    for (int i = 0; i < 256; i++) {
        if (tapSeen[i])
            pressed[i] = false;
        tapSeen[i] = pressed[i];
    }
    SampleGamepads();
    return quitRequested;
}

struct WebWindow : Window {
    bool Create(bool, const char *) override { return ::Create(); }
    void Destroy() override
    {
        // The page keeps its canvas and listeners for the next game.
        ReleaseAllKeys();
        std::memset(pressed, 0, sizeof pressed);
        std::memset(tapSeen, 0, sizeof tapSeen);
        std::memset(presses, 0, sizeof presses);
    }
    bool PumpEvents() override { return ::PumpEvents(); }
    bool PhysicalKeyDown(int vk) override
    {
        return vk > 0 && vk < 256 && (held[vk] || pressed[vk] || padKeys[vk] || touchKeys[vk]);
    }
    // The page asks for full screen with its own button; the game starts in the page.
    int AskYesNo(const char *, const char *) override { return MSG_NO; }
    void ShowError(const char *caption, const char *text) override
    {
        std::fprintf(stderr, "quillmoor: %s: %s\n", caption, text);
        WebPageShowError(caption, text);
    }
    bool HasFocus() override { return focused; }
    int KeyPresses(int vk) override
    {
        if (vk <= 0 || vk >= 256)
            return 0;
        int n = presses[vk];
        presses[vk] = 0;
        return n;
    }
    int ControllerCount() override { return padCount; }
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
    bool PhysicalKeyDown(int vk) override { return twin->PhysicalKeyDown(vk); }
    int KeyPresses(int vk) override { return twin->KeyPresses(vk); }
    int ControllerCount() override { return twin->ControllerCount(); }
    bool HasFocus() override { return twin->HasFocus(); }
    int AskYesNo(const char *caption, const char *text) override
    {
        return twin->AskYesNo(caption, text);
    }
    void ShowError(const char *caption, const char *text) override
    {
        twin->ShowError(caption, text);
    }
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
