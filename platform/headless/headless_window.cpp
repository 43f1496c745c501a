// headless_window.cpp -- the window without a display: nothing opens, keys stay up
#include <cstdio>

#include "platform/headless/headless.h"
#include "platform/window.h"

static bool quitInjected;

struct HeadlessWindow : Window {
    bool Create(bool, const char *) override
    {
        quitInjected = false;
        return true;
    }
    void Destroy() override {}
    bool PumpEvents() override { return quitInjected; }
    bool PhysicalKeyDown(int) override { return false; }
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
    static struct HeadlessWindow w;
    return &w;
}

void HeadlessWindowInjectQuit()
{
    quitInjected = true;
}

const Backends &HeadlessBackends()
{
    static const Backends b = {HeadlessWindow(), CreateHeadlessDevice, HeadlessSoundOpen};
    return b;
}
