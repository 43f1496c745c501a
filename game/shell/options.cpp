// options.cpp -- the command line
#include "shell/options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "shell/trace.h"

// Turns the argument list into one Options value, or into a one-line reason for refusing it.
// ParseOptions walks argv once, finds each option's row in two parallel tables, stores its value
// and stops at the first error. Counts and trace names are checked as they are met, the names
// against traceVars. Rules that join two options wait until the walk is over, and the fields
// describing the player's own play are derived last.
static const char usageText[] =
    "usage: quillmoor [options]\n"
    "  --window             play in a window (do not ask)\n"
    "  --fullscreen         play full screen (do not ask)\n"
    "  --headless           no window, no GPU, no sound device; nothing paced\n"
    "  --record FILE        write the keys held in each frame to a demo file\n"
    "  --playdemo FILE      replay a demo instead of the keyboard; quit at its end\n"
    "  --timedemo FILE      replay a demo as fast as possible and print the frame times\n"
    "  --frames N           quit after N frames\n"
    "  --trace FILE         write one JSON line of the game's globals after every frame\n"
    "  --trace-only A,B,... trace only these globals (frame and sounds always stay)\n"
    "  --screenshot N:FILE  save frame N as a PNG file (may be repeated)\n"
    "  --overlays           show the keys, stage cards, HUD and ending card in demos too\n"
    "  --help               show this text\n"
    "  --version            show the game's version\n";

void PrintUsage(FILE *f)
{
    std::fputs(usageText, f);
}

// A whole positive decimal number that fits in a long.
static bool ParseCount(const char *s, long *out)
{
    // strtol would skip leading spaces and take a sign, so the first character must be a digit;
    // this also refuses an empty string.
    if (*s < '0' || *s > '9')
        return false;
    // strtol sets errno on overflow but does not clear it on success, so an older error would
    // otherwise be taken for its own.
    errno = 0;
    char *end;
    long v = std::strtol(s, &end, 10);
    // *end refuses trailing text, as in "12x", and the last test refuses "0"; *out is then left as
    // it was.
    if (errno || *end || v <= 0)
        return false;
    *out = v;
    return true;
}

static bool IsTracedName(const char *name, size_t len)
{
    // frame and sounds are in every line; naming them is no mistake.
    if ((len == 5 && std::strncmp(name, "frame", 5) == 0) ||
        (len == 6 && std::strncmp(name, "sounds", 6) == 0))
        return true;
    // The table ends at an entry with a null name. Comparing lengths first keeps a mere prefix of
    // a name from matching.
    for (const TraceVar *v = traceVars; v->name; v++)
        if (std::strlen(v->name) == len && std::strncmp(v->name, name, len) == 0)
            return true;
    return false;
}

static bool CheckTraceNames(const std::string &list, std::string *error)
{
    size_t start = 0;
    for (;;) {
        // For "a," the second pass starts at 2, the string's size, where substr gives an empty
        // name, so a trailing comma is refused like a doubled one.
        size_t comma = list.find(',', start);
        size_t end = comma == std::string::npos ? list.size() : comma;
        std::string name = list.substr(start, end - start);
        if (name.empty()) {
            *error = "--trace-only: empty name in \"" + list + "\"";
            return false;
        }
        if (!IsTracedName(name.data(), name.size())) {
            *error = "--trace-only: no traced global is named \"" + name + "\"";
            return false;
        }
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

// On false, *opt holds whatever was stored before the error, so it is meaningful only on true.
bool ParseOptions(int argc, char **argv, Options *opt, std::string *error)
{
    *opt = Options();
    // One flag per row of names below, indexed by which; it must stay at least as long as that
    // table.
    bool seen[16] = {};
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        std::string value;
        bool hasInline = false;
        size_t eq = arg.find('=');
        // Only the first '=' splits, so "--record=a=b" gives the value "a=b".
        if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasInline = true;
        }
        static const char *const names[] = {
            "--window",   "--fullscreen", "--headless", "--record",     "--playdemo",
            "--timedemo", "--frames",     "--trace",    "--trace-only", "--screenshot",
            "--help",     "--overlays",   "--version"};
        // Row for row with names: an option added to one table needs its entry at the same place
        // in the other.
        static const bool takesValue[] = {false, false, false, true,  true,  true, true,
                                          true,  true,  true,  false, false, false};
        int which = -1;
        for (int k = 0; k < (int)(sizeof names / sizeof names[0]); k++)
            if (arg == names[k])
                which = k;
        if (which < 0) {
            *error = "unknown argument \"" + std::string(argv[i]) + "\"";
            return false;
        }
        if (takesValue[which] && !hasInline) {
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like, even one starting with "--", and
            // the walk skips it.
            value = argv[++i];
        } else if (!takesValue[which] && hasInline) {
            *error = arg + " takes no value";
            return false;
        }
        // Catches "--trace=" too; an empty string in Options means the option was not given.
        if (takesValue[which] && value.empty()) {
            *error = arg + " needs a value";
            return false;
        }
        if (seen[which] && arg != "--screenshot") {
            *error = arg + " given twice";
            return false;
        }
        seen[which] = true;

        if (arg == "--window" || arg == "--fullscreen") {
            DisplayChoice d = arg == "--window" ? DISPLAY_WINDOW : DISPLAY_FULLSCREEN;
            if (opt->display != DISPLAY_ASK && opt->display != d) {
                *error = "--window and --fullscreen exclude each other";
                return false;
            }
            opt->display = d;
        } else if (arg == "--headless") {
            opt->headless = true;
        } else if (arg == "--help") {
            opt->help = true;
        } else if (arg == "--version") {
            opt->version = true;
        } else if (arg == "--overlays") {
            opt->overlays = true;
        } else if (arg == "--record") {
            opt->record = value;
        } else if (arg == "--playdemo" || arg == "--timedemo") {
            // A repeat of the same option was refused above, so a name already here came from the
            // other one.
            if (!opt->playdemo.empty()) {
                *error = "--playdemo and --timedemo exclude each other";
                return false;
            }
            opt->playdemo = value;
            opt->timedemo = arg == "--timedemo";
        } else if (arg == "--frames") {
            if (!ParseCount(value.c_str(), &opt->frames)) {
                *error = "--frames: \"" + value + "\" is not a positive whole number";
                return false;
            }
        } else if (arg == "--trace") {
            opt->trace = value;
        } else if (arg == "--trace-only") {
            if (!CheckTraceNames(value, error))
                return false;
            opt->traceOnly = value;
        } else if (arg == "--screenshot") {
            // The first colon splits, so "12:a:b.png" is frame 12 and the path "a:b.png"; "5:" and
            // ":a.png" are refused.
            size_t colon = value.find(':');
            ScreenshotRequest s;
            if (colon == std::string::npos || colon + 1 == value.size() ||
                !ParseCount(value.substr(0, colon).c_str(), &s.frame)) {
                *error = "--screenshot: \"" + value + "\" is not N:FILE with N a frame from 1";
                return false;
            }
            s.path = value.substr(colon + 1);
            opt->screenshots.push_back(s);
        }
    }
    // Checked after the walk, so the two options may come in either order.
    if (!opt->traceOnly.empty() && opt->trace.empty()) {
        *error = "--trace-only needs --trace";
        return false;
    }
    // playdemo holds the --timedemo file as well, so both kinds of replay are covered.
    if (!opt->record.empty() && opt->record == opt->playdemo) {
        *error = "--record would overwrite the demo being replayed";
        return false;
    }
    // live comes first because overlays builds on it. With --playdemo alone, live and overlays are
    // false and pauseKey is true; with --timedemo all three are false unless --overlays is given.
    opt->live = !opt->headless && opt->playdemo.empty();
    opt->overlays = opt->overlays || opt->live;
    opt->pauseKey = !opt->headless && !opt->timedemo;
    return true;
}
