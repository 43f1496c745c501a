// web_system.cpp -- the browser's side of platform/system.h: the page's clock, its
// memory and the settings in the page's own storage (files and the read-ahead without a
// thread come from posix/)
#include <emscripten.h>

#include "platform/system.h"

bool ContentFromPage()
{
    return true;
}

double Seconds()
{
    return emscripten_get_now() / 1000.0;
}

// The page fetched the program; it is no file in the game's own file system.
bool IdentifyProgram(PathKey *)
{
    return false;
}

// A page has no Ctrl-C: closing the tab ends it.
void CatchInterrupts(bool) {}
void InterruptsInLoop(bool) {}
bool InterruptPending()
{
    return false;
}

// The page's memory only grows, so its size now is its peak.
double PeakMemoryMB()
{
    return (double)__builtin_wasm_memory_size(0) * 65536.0 / (1024.0 * 1024.0);
}

void ReadProcessCounters(ProcessCounters *c)
{
    *c = {0, 0, 0}; // the page tells neither
}

// clang-format off
// -1: the page may not keep anything (storage turned off); 0: nothing kept yet; -2: more
// than fits; else the bytes written, plus one.
EM_JS(int, WebSettingsRead, (char *buf, int size), {
    var v;
    try {
        v = window.localStorage.getItem("quillmoor/settings");
    } catch (e) {
        return -1;
    }
    if (v === null)
        return 0;
    var n = lengthBytesUTF8(v);
    if (n >= size)
        return -2;
    stringToUTF8(v, buf, size);
    return n + 1;
});

// One item, replaced whole by the browser: nothing half written is ever read back.
EM_JS(int, WebSettingsWrite, (const char *text), {
    try {
        window.localStorage.setItem("quillmoor/settings", UTF8ToString(text));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

std::string SettingsLocation()
{
    return "the page's storage (quillmoor/settings)";
}

SettingsResult ReadSettingsText(std::string *text, std::string *why)
{
    static char buf[kSettingsMaxBytes + 1];
    text->clear();
    int n = WebSettingsRead(buf, (int)sizeof buf);
    if (n == 0)
        return SETTINGS_NONE;
    if (n < 0) {
        *why = n == -2 ? "it is too large" : "the browser lets the page keep nothing";
        return SETTINGS_FAILED;
    }
    text->assign(buf, (size_t)(n - 1));
    return SETTINGS_READ;
}

bool WriteSettingsText(const std::string &text, std::string *why)
{
    if (WebSettingsWrite(text.c_str()))
        return true;
    *why = "the browser refused to keep it (storage full or turned off)";
    return false;
}
