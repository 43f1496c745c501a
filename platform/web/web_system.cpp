// web_system.cpp -- the browser's side of platform/system.h: the page's clock, its
// memory, the settings and the kept files in the page's own storage (files and the
// read-ahead without a thread come from posix/)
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

// The page's memory never shrinks.
void ReturnFreedMemory() {}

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
// A kept file is one item, its bytes in base64 (the storage holds text). Its size, -1
// when the page may keep nothing, -2 when it holds no such item, -3 when it is no base64.
EM_JS(double, WebKeptSize, (const char *name), {
    var v;
    try {
        v = window.localStorage.getItem("quillmoor/" + UTF8ToString(name));
    } catch (e) {
        return -1;
    }
    if (v === null)
        return -2;
    try {
        Module.quillmoorKept = atob(v);
    } catch (e) {
        return -3;
    }
    return Module.quillmoorKept.length;
});

// The bytes WebKeptSize just decoded.
EM_JS(void, WebKeptTake, (unsigned char *buf, int size), {
    var s = Module.quillmoorKept;
    for (var i = 0; i < size; i++)
        HEAPU8[buf + i] = s.charCodeAt(i);
    Module.quillmoorKept = null;
});

EM_JS(int, WebKeptWrite, (const char *name, const unsigned char *data, int size), {
    var parts = [];
    for (var i = 0; i < size; i += 8192)
        parts.push(String.fromCharCode.apply(null, HEAPU8.subarray(data + i, data + Math.min(size, i + 8192))));
    try {
        window.localStorage.setItem("quillmoor/" + UTF8ToString(name), btoa(parts.join("")));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

std::string KeptFileLocation(const char *name)
{
    return std::string("the page's storage (quillmoor/") + name + ")";
}

SettingsResult ReadKeptFile(const char *name, size_t limit, std::vector<uint8_t> *data,
                            std::string *why)
{
    data->clear();
    double n = WebKeptSize(name);
    if (n == -2)
        return SETTINGS_NONE;
    if (n < 0) {
        *why = n == -1 ? "the browser lets the page keep nothing" : "it is not what the game wrote";
        return SETTINGS_FAILED;
    }
    if (n > (double)limit) {
        *why = "too large: " + std::to_string((long long)n) + " bytes, at most " +
               std::to_string(limit >> 20) + " MB";
        WebKeptTake(nullptr, 0);
        return SETTINGS_FAILED;
    }
    data->resize((size_t)n);
    WebKeptTake(data->data(), (int)n);
    return SETTINGS_READ;
}

bool WriteKeptFile(const char *name, const void *data, size_t size, std::string *why)
{
    if (WebKeptWrite(name, (const unsigned char *)data, (int)size))
        return true;
    *why = "the browser refused to keep it (storage full or turned off)";
    return false;
}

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
