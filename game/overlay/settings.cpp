// settings.cpp -- the player's settings file: its lines, reading it once, keeping changes
#include "overlay/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "audio/sound.h"
#include "core/printable.h"
#include "core/text_lines.h"
#include "overlay/bindings.h"
#include "platform/system.h"

// Keeps the player's settings in memory and in the platform's store, as lines of a name and a
// value. One table, fields, drives the reading, the writing and the merging, so a setting added
// there takes part in all three. SettingsLoad parses the stored text into settings and remembers
// it as base. SettingsChanged marks a change, and SettingsSave later reads the store again, merges
// what changed since base into it and writes the result; it does nothing before SettingsLoad has
// run. The volume functions turn the levels into gains for the sound slots.
Settings settings;

static bool kept; // loaded for the player's own play: changes are written back
static bool changed;
static bool warnedSave;
static Settings base; // as this copy read the store, or last wrote it

// The player's texts of this module.
static const char kIgnoredLines[] = "%s: %s; %s ignored, the rest is read";
static const char kIgnoredAll[] = "%s: %s; the settings are ignored";
static const char kCannotKeep[] = "%s: cannot keep the settings: %s";
static const char kNoPlace[] = "settings";

// How a setting of two copies is merged: the player's change wins, or the better one
// stays whoever set it.
enum Merge { MERGE_CHANGED, MERGE_SHORTEST_SET };

// What a value is written as: a whole number, a key by its name ("J", "Left"), a
// controller's input by its name ("south", "dpad_up"), a language ("en", "ja"; a
// setting left to the system is not written), the ghost's mode ("off", "on", "after").
enum Kind { KIND_NUMBER, KIND_KEY, KIND_PAD, KIND_LANGUAGE, KIND_GHOST };
static const char *const ghostWords[] = {"off", "on", "after"}; // by GhostMode

// One setting: its name in the file, how its text is read and which member holds it. Exactly one
// of wide, narrow and list is set, and Get and Set choose the member by testing them, so an entry
// with none of them would go through a null member pointer. lo and hi bound KIND_NUMBER alone; the
// other kinds are checked by their words.
struct Field {
    const char *name;
    Kind kind;
    long lo, hi;
    long Settings::*wide;
    int Settings::*narrow;
    int (Settings::*list)[ACTION_COUNT]; // with index: one action's key or input
    int index;
    Merge merge;
    // Values travel as long whatever the member's type, so parsing and merging need no case for
    // each type.
    long Get(const Settings &s) const
    {
        return wide ? s.*wide : list ? (long)(s.*list)[index] : (long)(s.*narrow);
    }
    void Set(Settings *s, long v) const
    {
        if (wide)
            s->*wide = v;
        else if (list)
            (s->*list)[index] = (int)v;
        else
            s->*narrow = (int)v;
    }
};

static Field Number(const char *name, int Settings::*f, long lo, long hi)
{
    return {name, KIND_NUMBER, lo, hi, nullptr, f, nullptr, 0, MERGE_CHANGED};
}

static Field KeyOf(const char *name, int action)
{
    return {name, KIND_KEY, 0, 0, nullptr, nullptr, &Settings::keys, action, MERGE_CHANGED};
}

static Field PadOf(const char *name, int action)
{
    return {name, KIND_PAD, 0, 0, nullptr, nullptr, &Settings::pads, action, MERGE_CHANGED};
}

// FormatSettings writes the lines in this order, and the seen array of ParseLine is indexed by it.
// The names are what players' files hold: after a renaming, the stored line would count as an
// unknown name and the setting would go back to its default.
static const Field fields[] = {
    Number("effects", &Settings::effects, 0, kVolumeSteps),
    Number("music", &Settings::music, 0, kVolumeSteps),
    Number("muted", &Settings::muted, 0, 1),
    Number("hud", &Settings::hud, 0, 1),
    {"ghost", KIND_GHOST, GHOST_OFF, GHOST_AFTER, nullptr, &Settings::ghost, nullptr, 0,
     MERGE_CHANGED},
    // Ten days of play at most: a larger figure is no time anyone took.
    {"best_frames", KIND_NUMBER, 0, 60L * 60 * 60 * 24 * 10, &Settings::bestFrames, nullptr,
     nullptr, 0, MERGE_SHORTEST_SET},
    KeyOf("key_up", ACT_UP),
    KeyOf("key_down", ACT_DOWN),
    KeyOf("key_left", ACT_LEFT),
    KeyOf("key_right", ACT_RIGHT),
    KeyOf("key_jump", ACT_JUMP),
    KeyOf("key_fire", ACT_FIRE),
    KeyOf("key_camera_left", ACT_CAMERA_LEFT),
    KeyOf("key_camera_right", ACT_CAMERA_RIGHT),
    KeyOf("key_tilt_up", ACT_TILT_UP),
    KeyOf("key_tilt_down", ACT_TILT_DOWN),
    PadOf("pad_up", ACT_UP),
    PadOf("pad_down", ACT_DOWN),
    PadOf("pad_left", ACT_LEFT),
    PadOf("pad_right", ACT_RIGHT),
    PadOf("pad_jump", ACT_JUMP),
    PadOf("pad_fire", ACT_FIRE),
    PadOf("pad_camera_left", ACT_CAMERA_LEFT),
    PadOf("pad_camera_right", ACT_CAMERA_RIGHT),
    PadOf("pad_tilt_up", ACT_TILT_UP),
    PadOf("pad_tilt_down", ACT_TILT_DOWN),
    {"language", KIND_LANGUAGE, -1, 1, nullptr, &Settings::language, nullptr, 0, MERGE_CHANGED},
    Number("invert_tilt", &Settings::invertTilt, 0, 1),
    Number("hints", &Settings::hints, 0, 1),
};
static const int kFieldCount = (int)(sizeof fields / sizeof fields[0]);

// The value's text as the field reads it: "" when it is read, else why it is not.
static std::string ParseValue(const Field &f, const std::string &value, long *n)
{
    // *n is written on success alone, so a refused value leaves the caller's number as it was.
    const std::string name = std::string("\"") + f.name + "\"";
    if (f.kind == KIND_KEY) {
        int key = KeyFromName(value.c_str());
        if (key == KEY_NONE)
            return name + " must be a key's name (a letter, a digit, a sign, or one of Left Up " +
                   "Right Down Space Enter Tab Backspace F1..F12 ...), not \"" + value + "\"";
        if (InputReserved(key))
            return name + ": " + value + " is the game's own key";
        *n = key;
        return "";
    }
    if (f.kind == KIND_PAD) {
        int pad = PadFromName(value.c_str());
        if (pad < 0)
            return name + " must be a controller's input (south east west north, dpad_up, " +
                   "left_stick_up, right_stick_left ...), not \"" + value + "\"";
        // Controller inputs share the numbering of the keys, shifted by KEY_PAD, so one test of
        // reserved inputs serves both. The setting holds the number without the shift.
        if (InputReserved(KEY_PAD + pad))
            return name + ": " + value + " is the game's own button";
        *n = pad;
        return "";
    }
    if (f.kind == KIND_LANGUAGE) {
        if (value != "en" && value != "ja")
            return name + " must be en or ja, not \"" + value + "\"";
        *n = value == "ja" ? 1 : 0;
        return "";
    }
    if (f.kind == KIND_GHOST) {
        for (long g = GHOST_OFF; g <= GHOST_AFTER; g++)
            if (value == ghostWords[g]) {
                *n = g;
                return "";
            }
        return name + " must be off, on or after, not \"" + value + "\"";
    }
    // strtol reports an overflow through errno and does not clear it on success, so an old error
    // must be cleared first.
    errno = 0;
    char *stop = nullptr;
    // An empty value or a sign skips strtol and leaves stop null, which the test below refuses, so
    // "+5" is an error though strtol would read it. *stop catches text after the digits, as in
    // "7x". For effects "10" passes and "11" is above hi.
    long v = value.empty() || value[0] == '+' || value[0] == '-'
                 ? -1
                 : std::strtol(value.c_str(), &stop, 10);
    if (value.empty() || errno || !stop || *stop || v < f.lo || v > f.hi)
        return name + " must be a whole number from " + std::to_string(f.lo) + " to " +
               std::to_string(f.hi) + ", not \"" + value + "\"";
    *n = v;
    return "";
}

// Writes the words that ParseValue reads. A language of -1 would come out as "en", so
// FormatSettings leaves that line out beforehand; a ghost mode out of range becomes "on" instead
// of indexing past ghostWords.
static std::string FormatValue(const Field &f, long v)
{
    if (f.kind == KIND_KEY)
        return KeyFileName((int)v);
    if (f.kind == KIND_PAD)
        return PadFileName((int)v);
    if (f.kind == KIND_LANGUAGE)
        return v == 1 ? "ja" : "en";
    if (f.kind == KIND_GHOST)
        return ghostWords[v >= GHOST_OFF && v <= GHOST_AFTER ? v : (long)GHOST_ON];
    return std::to_string(v);
}

// One line: "" when it is read (or is no setting), else why it is left out.
static std::string ParseLine(std::string line, Settings *s, bool *seen, std::string *others)
{
    // A carriage return left by a Windows line end would fail the control character test below.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // Tested before comments are skipped, so a control character in a comment is reported too. The
    // cast matters where char is signed: the bytes of UTF-8 letters would be negative and count as
    // below 0x20.
    for (char c : line)
        if ((unsigned char)c < 0x20 && c != '\t')
            return "not a text file";
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] == '#')
        return "";
    size_t nameEnd = line.find_first_of(" \t", i);
    if (nameEnd == std::string::npos)
        return "\"" + line.substr(i) + "\" has no value";
    std::string name = line.substr(i, nameEnd - i);
    // The value runs to the last character that is no blank, and blanks inside it stay: "music  7
    // " gives "7", but "music 7 8" gives "7 8", which ParseValue refuses.
    size_t v = line.find_first_not_of(" \t", nameEnd);
    size_t vEnd = v == std::string::npos ? v : line.find_last_not_of(" \t") + 1;
    std::string value = v == std::string::npos ? "" : line.substr(v, vEnd - v);
    int k = 0;
    while (k < kFieldCount && name != fields[k].name)
        k++;
    if (k == kFieldCount) { // a newer game's setting
        if (others)
            *others += line + "\n";
        return "";
    }
    const Field &f = fields[k];
    if (seen[k])
        return "\"" + name + "\" is given twice";
    long n = 0;
    std::string why = ParseValue(f, value, &n);
    if (!why.empty())
        return why;
    // Marked after the value was accepted, so a refused line does not stop a later good one of the
    // same name. Of two good lines the first counts.
    seen[k] = true;
    f.Set(s, n);
    return "";
}

void ParseSettings(const std::string &text, Settings *out, std::vector<std::string> *problems,
                   std::string *others)
{
    // Starts from the defaults, so a setting without a line gets its default and not what *out
    // held before.
    Settings s;
    bool seen[kFieldCount] = {};
    if (others)
        others->clear();
    int lineNo = 0;
    size_t pos = 0;
    std::string line;
    while (NextLine(text.data(), text.size(), &pos, &line)) {
        lineNo++;
        std::string why = ParseLine(line, &s, seen, others);
        if (!why.empty())
            problems->push_back("line " + std::to_string(lineNo) + ": " + why);
    }
    *out = s;
}

std::string FormatSettings(const Settings &s, const std::string &others)
{
    std::string text = "# quillmoor settings, rewritten by the game\n";
    // The file has no word for a language of -1. Without the line, the next read finds the
    // default, which is -1 again.
    for (const Field &f : fields)
        if (!(f.kind == KIND_LANGUAGE && f.Get(s) < 0))
            text += std::string(f.name) + " " + FormatValue(f, f.Get(s)) + "\n";
    // Lines with unknown names follow the known ones. Comment lines are not among them, so a
    // comment the player wrote is gone after a rewrite.
    return text + others;
}

Settings MergeSettings(const Settings &base, const Settings &mine, const Settings &stored)
{
    // Starting from stored keeps what another copy wrote. With effects 10 in base, 7 in mine and 4
    // in stored, the result is 7; with mine still 10, it is 4.
    Settings out = stored;
    for (const Field &f : fields) {
        long m = f.Get(mine), st = f.Get(stored);
        if (f.merge == MERGE_CHANGED && m != f.Get(base))
            f.Set(&out, m);
        // 0 means no time and must not win as the smallest: mine 0 against stored 5000 leaves
        // 5000, and mine 4800 replaces it.
        if (f.merge == MERGE_SHORTEST_SET && m != 0 && (st == 0 || m < st))
            f.Set(&out, m);
    }
    return out;
}

// format must be one of this module's texts, with two or three %s; printf ignores c when the
// format has no place for it. Text from the file goes in as an argument, since a % in a format
// would be read as a conversion.
static void Warn(const char *format, const std::string &a, const std::string &b, const char *c = "")
{
    std::fprintf(stderr, "quillmoor: warning: ");
    std::fprintf(stderr, format, Printable(a).c_str(), Printable(b).c_str(), c);
    std::fprintf(stderr, "\n");
}

void SettingsLoad()
{
    settings = Settings();
    std::string text, why;
    SettingsResult r = ReadSettingsText(&text, &why);
    if (r == SETTINGS_FAILED)
        Warn(kIgnoredAll, SettingsLocation(), why);
    if (r == SETTINGS_READ) {
        std::vector<std::string> problems;
        ParseSettings(text, &settings, &problems);
        if (!problems.empty()) {
            std::string all;
            for (const std::string &p : problems)
                all += (all.empty() ? "" : "; ") + p;
            Warn(kIgnoredLines, SettingsLocation(), all,
                 problems.size() == 1 ? "that line is" : "those lines are");
        }
    }
    // Done even when nothing could be read: base then holds the defaults, and a later save can
    // tell what the player changed from them.
    base = settings;
    kept = true;
    changed = false;
    warnedSave = false;
}

void SettingsChanged()
{
    changed = true;
}

void SettingsSave()
{
    if (!kept || !changed)
        return;
    // Cleared before the write, so a failed write is not tried again until SettingsChanged is
    // called. base is left alone on failure, so that next save still sees the unsaved changes.
    changed = false;
    // Read again just before writing: another copy of the game may have written since.
    std::string text, why, others;
    // When the store cannot be read now, this copy's own values stand in for it and are written
    // whole, with no lines of unknown names.
    Settings stored = settings;
    if (ReadSettingsText(&text, &why) == SETTINGS_READ) {
        std::vector<std::string> problems; // said at the start; the lines go
        ParseSettings(text, &stored, &problems, &others);
    }
    Settings merged = MergeSettings(base, settings, stored);
    if (!WriteSettingsText(FormatSettings(merged, others), &why)) {
        if (!warnedSave) {
            std::string where = SettingsLocation();
            Warn(kCannotKeep, where.empty() ? kNoPlace : where, why);
        }
        warnedSave = true;
        return;
    }
    // The player's values are stored now; those they left alone stay the store's to give.
    settings.bestFrames = merged.bestFrames;
    // base takes this copy's values, not the merged ones. Suppose another copy set hud to 0 while
    // it is 1 here: with 0 in base, the 1 would look like the player's change, and the next save
    // would undo the other copy's.
    base = settings;
}

float VolumeGain(int level)
{
    // The cast avoids an integer division: level 5 gives 0.5 and a gain of 0.25, where 5 / 10 in
    // integers would give 0.
    float t = level / (float)kVolumeSteps;
    return t * t;
}

void SettingsApplyVolume()
{
    // The mute sends gains of 0 and leaves the levels untouched, so the old volumes return when it
    // is taken off and this is called again.
    bool silent = settings.muted != 0;
    SoundSetVolumes(silent ? 0.0f : VolumeGain(settings.effects),
                    silent ? 0.0f : VolumeGain(settings.music));
}
