// web.cpp -- the program in a web page: the page's window, the OpenGL device on WebGL 2,
// Emscripten's OpenAL; the page's address gives the options
//
//   ?playdemo=NAME   replay demos/NAME.demo (paced, drawn) instead of the keyboard
//   ?timedemo=NAME   replay it as fast as it goes and print the timings
//   ?trace=1         print the trace, one line per frame, to the console when the run
//                    ends; the game then runs headless (no picture, the silent sound
//                    twin, nothing paced), as --headless --trace does on the desktop, so
//                    the traces compare
//   ?record=1        the player's own play (keys, touch, controller), recorded as a demo
//                    and traced; both are printed to the console when the run ends
//                    (Escape on the title ends it then), the recording's lines as
//                    "demo: LINE", so that a test replays what was played
//   ?frames=N        stop after N frames
//   ?screenshot=N    keep frame N as /shot-N.png in the page's file system
//
// The game never quits in a page: Escape on the title starts it again at the title.
#include <cctype>
#include <cstdio>
#include <emscripten.h>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/backends.h"
#include "platform/gl/gl_device.h"
#include "platform/headless/headless.h"
#include "platform/keys.h"
#include "platform/openal/openal_sound.h"
#include "platform/web/web_page.h"
#include "platform/web/web_window.h"

// Written to the page's memory and printed at the end: line by line through the C
// library's stdout would cost a call into the page per character.
static const char kTracePath[] = "/trace.jsonl";
static const char kRecordPath[] = "/record.demo";

static std::string Decode(const std::string &s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit((unsigned char)s[i + 1]) &&
                   std::isxdigit((unsigned char)s[i + 2])) {
            out += (char)std::stoi(s.substr(i + 1, 2), nullptr, 16);
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Demo names come from the address: letters, digits, '-' and '_' only, so that a name
// can only ever pick a file of demos/.
static bool GoodName(const std::string &s)
{
    if (s.empty() || s.size() > 64)
        return false;
    for (char c : s)
        if (!std::isalnum((unsigned char)c) && c != '-' && c != '_')
            return false;
    return true;
}

static bool GoodNumber(const std::string &s)
{
    if (s.empty() || s.size() > 9)
        return false;
    for (char c : s)
        if (!std::isdigit((unsigned char)c))
            return false;
    return true;
}

// False with the reason when the address asks for something the page cannot do.
static bool ParseQuery(const std::string &query, std::vector<std::string> *args, std::string *error)
{
    size_t pos = !query.empty() && query[0] == '?' ? 1 : 0;
    while (pos < query.size()) {
        size_t end = query.find('&', pos);
        if (end == std::string::npos)
            end = query.size();
        std::string part = query.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty())
            continue;
        size_t eq = part.find('=');
        std::string key = Decode(part.substr(0, eq));
        std::string value = eq == std::string::npos ? "" : Decode(part.substr(eq + 1));
        if (key == "playdemo" || key == "timedemo") {
            if (!GoodName(value)) {
                *error =
                    "?" + key + "= wants the name of a demo of demos/ (letters, digits, - and _)";
                return false;
            }
            args->push_back("--" + key);
            args->push_back("demos/" + value + ".demo");
        } else if (key == "trace") {
            if (value != "0") {
                args->push_back("--headless");
                args->push_back("--trace");
                args->push_back(kTracePath);
            }
        } else if (key == "record") {
            if (value != "0") {
                args->push_back("--record");
                args->push_back(kRecordPath);
                args->push_back("--trace");
                args->push_back(kTracePath);
            }
        } else if (key == "frames" || key == "screenshot") {
            if (!GoodNumber(value)) {
                *error = "?" + key + "= wants a frame number";
                return false;
            }
            args->push_back("--" + key);
            args->push_back(key == "frames" ? value : value + ":/shot-" + value + ".png");
        }
        // Anything else belongs to the page, not the game.
    }
    return true;
}

// What the page's touch controls offer follows the game: 1, a stage is being played (the
// stick and buttons; elsewhere a tap is Enter); 2, the pause menu is up; 4, Options or
// Keys are, over the title or the pause menu.
extern "C" EMSCRIPTEN_KEEPALIVE int WebGameState()
{
    return GamePlayState();
}

// Whether a finger coming down at (x, y) of the canvas's box of width x height touches the
// game's own screens (a menu, the title's Options label): then the page hands it to the
// game as its pointer (WebTouchPointer), and not to its touch controls.
extern "C" EMSCRIPTEN_KEEPALIVE int WebTapWanted(int x, int y, int width, int height)
{
    PointerState at = KeysPointerAt(x, y, width, height);
    return at.over && GameTakesTap(at.x, at.y);
}

int main()
{
    std::vector<std::string> args = {"quillmoor", "--window"};
    std::string error;
    if (!ParseQuery(WebPageArguments(), &args, &error)) {
        WebPageShowError("ERROR", error.c_str());
        WebPageGameEnded(2);
        return 2;
    }
    bool once = args.size() > 2; // a demo, a trace or a frame count ends the page's game
    GameEscapeQuits(false);
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    const Backends page = {WebWindowBackend(), CreateGLDevice, OpenALSoundOpen};
    // No threads in the page: the content is read ahead in the frames' idle time.
    WebSetIdleWork(ContentReadAheadStep);
    Backends headless = HeadlessBackends();
    headless.window = WebHeadlessWindow();
    int code;
    do {
        code = GameMain((int)args.size(), argv.data(), page, headless);
        std::fflush(stdout);
    } while (code == 0 && !once);
    WebPagePrintLines(kTracePath, "");
    WebPagePrintLines(kRecordPath, "demo: ");
    WebPageGameEnded(code);
    return code;
}
