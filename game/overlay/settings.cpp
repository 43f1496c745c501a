// settings.cpp -- the player's settings file: its lines, reading it once, keeping changes
#include "overlay/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "audio/sound.h"
#include "core/text_lines.h"
#include "platform/system.h"

Settings settings;

static bool kept; // loaded for the player's own play: changes are written back
static bool changed;
static bool warnedSave;

struct Field {
    const char *name;
    long lo, hi;
    long Settings::*wide;
    int Settings::*narrow;
};

static const Field fields[] = {
    {"effects", 0, kVolumeSteps, nullptr, &Settings::effects},
    {"music", 0, kVolumeSteps, nullptr, &Settings::music},
    {"muted", 0, 1, nullptr, &Settings::muted},
    {"hud", 0, 1, nullptr, &Settings::hud},
    // Ten days of play at most: a larger figure is no time anyone took.
    {"best_frames", 0, 60L * 60 * 60 * 24 * 10, &Settings::bestFrames, nullptr},
};

bool ParseSettings(const std::string &text, Settings *out, std::string *why)
{
    Settings s;
    bool seen[sizeof fields / sizeof fields[0]] = {};
    int lineNo = 0;
    size_t pos = 0;
    std::string line;
    while (NextLine(text.data(), text.size(), &pos, &line)) {
        lineNo++;
        auto fail = [&](const std::string &reason) {
            *why = "line " + std::to_string(lineNo) + ": " + reason;
            return false;
        };
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        for (char c : line)
            if ((unsigned char)c < 0x20 && c != '\t')
                return fail("not a text file");
        size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line[i] == '#')
            continue;
        size_t nameEnd = line.find_first_of(" \t", i);
        if (nameEnd == std::string::npos)
            return fail("\"" + line.substr(i) + "\" has no value");
        std::string name = line.substr(i, nameEnd - i);
        size_t v = line.find_first_not_of(" \t", nameEnd);
        size_t vEnd = v == std::string::npos ? v : line.find_last_not_of(" \t") + 1;
        std::string value = v == std::string::npos ? "" : line.substr(v, vEnd - v);
        int k = 0, count = (int)(sizeof fields / sizeof fields[0]);
        while (k < count && name != fields[k].name)
            k++;
        if (k == count)
            continue; // a newer game's setting
        const Field &f = fields[k];
        if (seen[k])
            return fail("\"" + name + "\" is given twice");
        seen[k] = true;
        errno = 0;
        char *stop = nullptr;
        long n = value.empty() || value[0] == '+' || value[0] == '-'
                     ? -1
                     : std::strtol(value.c_str(), &stop, 10);
        if (value.empty() || errno || !stop || *stop || n < f.lo || n > f.hi)
            return fail("\"" + name + "\" must be a whole number from " + std::to_string(f.lo) +
                        " to " + std::to_string(f.hi) + ", not \"" + value + "\"");
        if (f.wide)
            s.*f.wide = n;
        else
            s.*f.narrow = (int)n;
    }
    *out = s;
    return true;
}

std::string FormatSettings(const Settings &s)
{
    std::string text = "# quillmoor settings, rewritten by the game\n";
    for (const Field &f : fields)
        text += std::string(f.name) + " " +
                std::to_string(f.wide ? s.*f.wide : (long)(s.*f.narrow)) + "\n";
    return text;
}

void SettingsLoad()
{
    settings = Settings();
    std::string text, why;
    SettingsResult r = ReadSettingsText(&text, &why);
    if (r == SETTINGS_READ && !ParseSettings(text, &settings, &why))
        r = SETTINGS_FAILED;
    if (r == SETTINGS_FAILED)
        std::fprintf(stderr, "quillmoor: warning: %s: %s; the settings are ignored\n",
                     SettingsLocation().c_str(), why.c_str());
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
    std::string why;
    if (!WriteSettingsText(FormatSettings(settings), &why) && !warnedSave) {
        std::string where = SettingsLocation();
        std::fprintf(stderr, "quillmoor: warning: %s: cannot keep the settings: %s\n",
                     where.empty() ? "settings" : where.c_str(), why.c_str());
        warnedSave = true;
    }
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
