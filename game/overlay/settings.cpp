// settings.cpp -- the player's settings file: its lines, reading it once, keeping changes
#include "overlay/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "audio/sound.h"
#include "core/printable.h"
#include "core/text_lines.h"
#include "platform/system.h"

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

struct Field {
    const char *name;
    long lo, hi;
    long Settings::*wide;
    int Settings::*narrow;
    Merge merge;
    const char *const *words = nullptr; // a word for each value lo..hi; null: numbers
    long Get(const Settings &s) const { return wide ? s.*wide : (long)(s.*narrow); }
    void Set(Settings *s, long v) const
    {
        if (wide)
            s->*wide = v;
        else
            s->*narrow = (int)v;
    }
};

static const char *const ghostWords[] = {"off", "on", "after"};

static const Field fields[] = {
    {"effects", 0, kVolumeSteps, nullptr, &Settings::effects, MERGE_CHANGED},
    {"music", 0, kVolumeSteps, nullptr, &Settings::music, MERGE_CHANGED},
    {"muted", 0, 1, nullptr, &Settings::muted, MERGE_CHANGED},
    {"hud", 0, 1, nullptr, &Settings::hud, MERGE_CHANGED},
    {"ghost", GHOST_OFF, GHOST_AFTER, nullptr, &Settings::ghost, MERGE_CHANGED, ghostWords},
    // Ten days of play at most: a larger figure is no time anyone took.
    {"best_frames", 0, 60L * 60 * 60 * 24 * 10, &Settings::bestFrames, nullptr, MERGE_SHORTEST_SET},
};
static const int kFieldCount = (int)(sizeof fields / sizeof fields[0]);

// A word-valued setting's value, or why it is left out.
static std::string ParseWord(const Field &f, const std::string &value, long *n)
{
    std::string all;
    for (long v = f.lo; v <= f.hi; v++) {
        if (value == f.words[v - f.lo]) {
            *n = v;
            return "";
        }
        all += std::string(v == f.lo ? "" : v == f.hi ? " or " : ", ") + f.words[v - f.lo];
    }
    return "\"" + std::string(f.name) + "\" must be " + all + ", not \"" + value + "\"";
}

// One line: "" when it is read (or is no setting), else why it is left out.
static std::string ParseLine(std::string line, Settings *s, bool *seen, std::string *others)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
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
    if (f.words) {
        long n = 0;
        std::string why = ParseWord(f, value, &n);
        if (!why.empty())
            return why;
        seen[k] = true;
        f.Set(s, n);
        return "";
    }
    errno = 0;
    char *stop = nullptr;
    long n = value.empty() || value[0] == '+' || value[0] == '-'
                 ? -1
                 : std::strtol(value.c_str(), &stop, 10);
    if (value.empty() || errno || !stop || *stop || n < f.lo || n > f.hi)
        return "\"" + name + "\" must be a whole number from " + std::to_string(f.lo) + " to " +
               std::to_string(f.hi) + ", not \"" + value + "\"";
    seen[k] = true;
    f.Set(s, n);
    return "";
}

void ParseSettings(const std::string &text, Settings *out, std::vector<std::string> *problems,
                   std::string *others)
{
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
    for (const Field &f : fields)
        text += std::string(f.name) + " " +
                (f.words ? std::string(f.words[f.Get(s) - f.lo]) : std::to_string(f.Get(s))) + "\n";
    return text + others;
}

Settings MergeSettings(const Settings &base, const Settings &mine, const Settings &stored)
{
    Settings out = stored;
    for (const Field &f : fields) {
        long m = f.Get(mine), st = f.Get(stored);
        if (f.merge == MERGE_CHANGED && m != f.Get(base))
            f.Set(&out, m);
        if (f.merge == MERGE_SHORTEST_SET && m != 0 && (st == 0 || m < st))
            f.Set(&out, m);
    }
    return out;
}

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
    changed = false;
    // Read again just before writing: another copy of the game may have written since.
    std::string text, why, others;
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
    base = settings;
}

float VolumeGain(int level)
{
    float t = level / (float)kVolumeSteps;
    return t * t;
}

void SettingsApplyVolume()
{
    bool silent = settings.muted != 0;
    SoundSetVolumes(silent ? 0.0f : VolumeGain(settings.effects),
                    silent ? 0.0f : VolumeGain(settings.music));
}
