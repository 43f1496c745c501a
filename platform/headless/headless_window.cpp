// headless_window.cpp -- the window without a display: nothing opens, keys stay up
#include <cstdio>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/window.h"

// Acts as the window for a game loop run without a display, its input coming from a script or an
// injected quit. Each PumpEvents call advances a counter and applies the script's events for that
// pass, which then show in HasFocus, KeyPresses and the pump's own result. The state is static,
// outside the window object, so the free functions can set it directly. Create resets the quit
// flag, the focus and the key presses, but not the script or its counter.
static bool quitInjected;
static int injectedPresses[256];
static bool focused = true;
static std::vector<HeadlessWindowEvent> script;
static long pumps; // PumpEvents calls since the script was set

struct HeadlessWindow : Window {
    bool Create(bool, const char *) override
    {
        quitInjected = false;
        focused = true;
        for (int &n : injectedPresses)
            n = 0;
        return true;
    }
    void Destroy() override {}
    bool PumpEvents() override
    {
        pumps++;
        for (const HeadlessWindowEvent &e : script) {
            // The whole script is scanned on each pass, so events need not be sorted; those
            // sharing a pass apply in list order.
            if (e.pass != pumps)
                continue;
            if (e.vk == HEADLESS_FOCUS_LOST || e.vk == HEADLESS_FOCUS_BACK)
                focused = e.vk == HEADLESS_FOCUS_BACK;
            else if (e.vk == HEADLESS_QUIT)
                quitInjected = true;
            else if (e.vk > 0 && e.vk < 256)
                injectedPresses[e.vk]++;
        }
        // The flag is not consumed here: later pumps also return true until Create clears it.
        return quitInjected;
    }
    bool PhysicalKeyDown(int) override { return false; }
    int KeyPresses(int vk) override
    {
        if (vk <= 0 || vk >= 256)
            return 0;
        // Reading takes the presses away, so each is reported once.
        int n = injectedPresses[vk];
        injectedPresses[vk] = 0;
        return n;
    }
    bool HasFocus() override { return focused; }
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
};

Window *HeadlessWindow()
{
    // The word struct is needed because the function of the same name hides the type.
    static struct HeadlessWindow w;
    return &w;
}

void HeadlessWindowInjectQuit()
{
    quitInjected = true;
}

void HeadlessWindowScript(const std::vector<HeadlessWindowEvent> &events)
{
    script = events;
    pumps = 0;
    focused = true;
    for (int &n : injectedPresses)
        n = 0;
}

const Backends &HeadlessBackends()
{
    static const Backends b = {HeadlessWindow(), CreateHeadlessDevice, HeadlessSoundOpen};
    return b;
}
