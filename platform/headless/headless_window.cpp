// headless_window.cpp -- the window without a display: nothing opens, no key is held
#include <cstdio>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/keys.h"
#include "platform/window.h"

// Plays the part of a person at the window: each PumpEvents call is one pass, which first moves
// the held keys on and then delivers the scripted events due in that pass. Both go through the
// same KeysReport functions, so the game sees them as input. The script and the key runs live in
// file-wide state, each with its own position, so setting one does not rewind the other. A quit,
// scripted or injected, stays set until Create is called again.
static bool quitInjected;
static std::vector<HeadlessWindowEvent> script;
static long pumps; // PumpEvents calls since the script was set
static std::vector<HeadlessKeyRun> holds;
static size_t holdRun; // the run holding keys now
static long holdLeft;  // its passes still to come
static std::vector<int> heldNow;

// Reports only what changed since the last pass, releases before presses. Going from keys A and B
// to B and C lets go of A, presses C and says nothing of B, which so counts as one long press and
// not as two.
static void SetHeld(const std::vector<int> &keys)
{
    for (int k : heldNow) {
        bool still = false;
        for (int n : keys)
            still = still || n == k;
        if (!still)
            KeysReportKey(k, (uint32_t)k, false, false, false);
    }
    for (int k : keys) {
        bool already = false;
        for (int h : heldNow)
            already = already || h == k;
        if (!already)
            KeysReportKey(k, (uint32_t)k, true, false, false);
    }
    heldNow = keys;
}

// The keys of this pass: the current run's, until its passes are used up.
static void StepHolds()
{
    if (holdRun >= holds.size())
        return;
    // A loop, so that runs of zero passes are stepped over within one pass. With runs of 2, 0 and
    // 1 passes, the first holds in passes 1 and 2, the third in pass 3, and pass 4 lets go of
    // everything.
    while (holdRun < holds.size() && holdLeft == 0)
        if (++holdRun < holds.size())
            holdLeft = holds[holdRun].passes;
    if (holdRun >= holds.size()) {
        // Happens once: from the next pass on, the check at the top returns early and leaves the
        // keys alone.
        SetHeld({});
        return;
    }
    SetHeld(holds[holdRun].keys);
    holdLeft--;
}

// A scripted press: down and up within the pass, as a tap shorter than a frame.
static void Tap(int key)
{
    // Start has a code of its own outside the general controller range; it is turned into that
    // form so that one path handles both.
    if (key == HEADLESS_PAD_START)
        key = HEADLESS_PAD - PAD_START;
    if (key <= HEADLESS_PAD) {
        // A controller of its own, plugged in for the press: its other inputs rest.
        int input = HEADLESS_PAD - key;
        PadState pad = {};
        bool *buttons[] = {&pad.south, &pad.east,   &pad.west,     &pad.north,    &pad.start,
                           &pad.back,  &pad.dpadUp, &pad.dpadDown, &pad.dpadLeft, &pad.dpadRight};
        // Inputs 0 to 9 are the buttons in the order of the array, 10 to 13 lean the left stick
        // and 14 to 17 the right. Code -112 is input 12, the third row of lean, so leftX becomes
        // -30000. The table ends at 17, so -117 is the lowest code a script may use.
        if (input < 10) {
            *buttons[input] = true;
        } else {
            static const int lean[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0},
                                           {0, -1}, {0, 1}, {-1, 0}, {1, 0}};
            int *x = input < 14 ? &pad.leftX : &pad.rightX,
                *y = input < 14 ? &pad.leftY : &pad.rightY;
            *x = lean[input - 10][0] * 30000;
            *y = lean[input - 10][1] * 30000;
        }
        // The last slot is used, and given up again at once, so the press does not linger into the
        // next pass.
        KeysReportPad(kMaxPads - 1, pad);
        KeysReportPadGone(kMaxPads - 1);
        return;
    }
    KeysReportKey(key, (uint32_t)key, true, false, false);
    KeysReportKey(key, (uint32_t)key, false, false, false);
}

struct HeadlessWindow : Window {
    bool Create(bool, const char *) override
    {
        quitInjected = false;
        KeysReset(true);
        return true;
    }
    void Destroy() override {}
    bool PumpEvents() override
    {
        // Counted before the script is searched, so the first call is pass 1. An event for pass 0
        // would never come.
        pumps++;
        StepHolds();
        for (const HeadlessWindowEvent &e : script) {
            if (e.pass != pumps)
                continue;
            if (e.key == HEADLESS_FOCUS_LOST || e.key == HEADLESS_FOCUS_BACK)
                KeysReportFocus(e.key == HEADLESS_FOCUS_BACK);
            else if (e.key == HEADLESS_QUIT)
                quitInjected = true;
            else if (e.key == HEADLESS_CLICK || e.key == HEADLESS_POINT) {
                // The pointer moves before the button goes down, so the click lands at the event's
                // own place. The coordinates are given against a picture of 640 x 480.
                KeysReportPointer(e.x, e.y, 640, 480);
                if (e.key == HEADLESS_CLICK) {
                    KeysReportPointerButton(true);
                    KeysReportPointerButton(false);
                }
            } else if (e.key == HEADLESS_PAD_START || e.key <= HEADLESS_PAD ||
                       (e.key > 0 && e.key < KEY_COUNT))
                Tap(e.key);
        }
        return quitInjected;
    }
    int ControllerCount() override { return 0; }
    // No one can answer: the answer that keeps the game in a window.
    int AskYesNo(const char *caption, const char *text) override
    {
        std::fprintf(stderr, "quillmoor: %s: %s -> no\n", caption, text);
        return MSG_NO;
    }
    void ShowError(const char *caption, const char *text) override
    {
        std::fprintf(stderr, "quillmoor: %s: %s\n", caption, text);
    }
    void UseTexts(const WindowTexts &) override {}
    bool CanSwitchScreen() override { return false; }
    bool Fullscreen() override { return false; }
    void SetFullscreen(bool) override {}
    const char *Language() override { return "en"; }
};

Window *HeadlessWindow()
{
    // The function has the same name as the type and hides it, so the word struct is needed here.
    // The window is static: callers share it and must not delete it.
    static struct HeadlessWindow w;
    return &w;
}

void HeadlessWindowInjectQuit()
{
    quitInjected = true;
}

void HeadlessWindowScript(const std::vector<HeadlessWindowEvent> &events)
{
    // Copied, so the caller's list may go. Passes count from here, and events in the same pass are
    // delivered in list order.
    script = events;
    pumps = 0;
    KeysReset(true);
}

void HeadlessWindowHoldKeys(const std::vector<HeadlessKeyRun> &runs)
{
    holds = runs;
    holdRun = 0;
    holdLeft = runs.empty() ? 0 : runs[0].passes;
    // The old keys are forgotten without release reports, so the first run's keys count as newly
    // pressed even if they were held before.
    heldNow.clear();
    KeysReset(true);
}

const Backends &HeadlessBackends()
{
    // Made at the first call and shared after that. The window is the one shared object, while the
    // device and sound entries are functions to call when one is wanted.
    static const Backends b = {HeadlessWindow(), CreateHeadlessDevice, HeadlessSoundOpen};
    return b;
}
