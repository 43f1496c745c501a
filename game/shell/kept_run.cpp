// kept_run.cpp -- the best run kept in the data folder: its files, following the play, the
// ghost's frames
#include "shell/kept_run.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/printable.h"
#include "core/text_lines.h"
#include "overlay/overlay.h"
#include "overlay/settings.h"
#include "platform/system.h"
#include "shell/scene.h"
#include "shell/watch.h"
#include "stage/breath.h"
#include "stage/dragon.h"
#include "stage/setup.h"

static const char kDemoName[] = "best.demo", kGhostName[] = "best.ghost",
                  kOldName[] = "best.demo.old";
// A kept run is read whole at start-up. Sixteen megabytes of demo is weeks of key changes;
// the ghost takes 25 bytes a frame, so a run of nearly five hours still has one.
static const size_t kDemoMaxBytes = 16u << 20;
static const long kGhostMaxFrames = 1L << 20;
static const size_t kGhostFrameBytes = 25, kGhostHeaderBytes = 28;
static const char kGhostMagic[8] = {'q', 'm', 'g', 'h', 'o', 's', 't', '1'};
// The longest run the settings can hold as the best time (ten days).
static const long kMostRunFrames = 60L * 60 * 60 * 24 * 10;
// Watching shows this much of the title before the Enter that started the run.
static const long kShownBeforeEnter = 60;

// The player's texts of this module, after "FILE: reason".
static const char kIgnored[] = "; it is ignored";
static const char kIgnoredReplaced[] =
    "; it is ignored, and the next finished run takes its place (it is kept as best.demo.old)";
static const char kNoGhost[] = "; no ghost until the next best run";
static const char kNotKept[] = "; the run is not kept";
static const char kGhostNotKept[] = "; the run is kept without its ghost";
static const char kTooLong[] = "the run is too long for one";
static const char kTooLarge[] = "the demo would be too large to read back";
static const char kNoCompare[] = "cannot be read to compare with the run";
static const char kNoSetAside[] = "cannot set the old best.demo aside";
static const char kGhostMissing[] = "missing";

static bool keeping;             // the player's own play: finished runs are kept
static bool haveBest;            // best holds the kept run
static KeptRun best;             // its ghost empty when it has none
static bool finishedThisSitting; // a run has been finished since start-up
static bool warnedKeep;          // a failure to keep is said once a sitting

// The play being followed.
static bool inPlay;
static long playFirst, playShownFrom;
static long counted[3];
static std::vector<GhostFrame> playGhost;
static bool onTitle;   // the last frame was a title frame
static long titleFrom; // the session's frame where this stretch of the title began
static long lastIdle;  // its last title frame before Enter

static void Warn(const std::string &message)
{
    std::fprintf(stderr, "quillmoor: warning: %s\n", Printable(message).c_str());
}

static std::string Where(const char *name)
{
    std::string where = KeptFileLocation(name);
    return where.empty() ? name : where;
}

// ---------------------------------------------------------------------------
// The files

std::string FormatKeptRun(const KeptRun &run)
{
    std::string text = "# quillmoor best run: every frame's keys since the game started afresh; "
                       "the run is the last frames\n";
    text += "# run from frame " + std::to_string(run.first) + ", " + std::to_string(run.frames) +
            " frames (" + RunTime(run.frames, 2) + ")\n";
    text += "# watched from frame " + std::to_string(run.shownFrom) + "\n";
    for (int s = 0; s < 3; s++)
        text += "# stage " + std::to_string(s + 1) + ": " + std::to_string(run.stage[s]) +
                " frames (" + RunTime(run.stage[s], 2) + ")\n";
    for (const DemoRun &r : run.demo) {
        text += std::to_string(r.count);
        for (int k = 0; k < GAME_FRAME_KEYS; k++)
            if ((r.keys >> k) & 1)
                text += std::string(" ") + demoKeyNames[k];
        text += '\n';
    }
    return text;
}

// A whole number at *p, at most a thousand million; *p moved past it.
static bool Number(const char **p, long *out)
{
    const char *s = *p;
    long n = 0;
    while (*s >= '0' && *s <= '9' && s - *p < 10)
        n = n * 10 + (*s++ - '0');
    if (s == *p || (*s >= '0' && *s <= '9'))
        return false;
    *p = s;
    *out = n;
    return true;
}

static bool Skip(const char **p, const char *word)
{
    size_t n = std::strlen(word);
    if (std::strncmp(*p, word, n) != 0)
        return false;
    *p += n;
    return true;
}

// One header line, '#' and the spaces after it gone: which it is (0: none of them) and its
// numbers.
enum { LINE_OTHER, LINE_RUN, LINE_SHOWN, LINE_STAGE };
static int HeaderLine(const char *p, long *a, long *b)
{
    if (Skip(&p, "run from frame ") && Number(&p, a) && Skip(&p, ", ") && Number(&p, b) &&
        Skip(&p, " frames"))
        return LINE_RUN;
    if (Skip(&p, "watched from frame ") && Number(&p, a))
        return LINE_SHOWN;
    if (Skip(&p, "stage ") && Number(&p, a) && Skip(&p, ": ") && Number(&p, b) &&
        Skip(&p, " frames"))
        return LINE_STAGE;
    return LINE_OTHER;
}

bool ParseKeptRun(const std::string &text, const char *name, KeptRun *out, std::string *error)
{
    KeptRun run;
    if (!ParseDemo(text.data(), text.size(), name, &run.demo, error))
        return false;
    auto foreign = [&](const std::string &why) {
        *error = std::string(name) + ": not a run the game kept: " + why;
        return false;
    };
    // The header: the comments before the first frames.
    bool seenRun = false, seenShown = false, seenStage[3] = {};
    size_t pos = 0;
    std::string line;
    while (NextLine(text.data(), text.size(), &pos, &line)) {
        size_t i = line.find_first_not_of(" \t\r");
        if (i == std::string::npos)
            continue;
        if (line[i] != '#')
            break;
        i = line.find_first_not_of(" \t", i + 1);
        long a = 0, b = 0;
        int kind = i == std::string::npos ? LINE_OTHER : HeaderLine(line.c_str() + i, &a, &b);
        bool twice = (kind == LINE_RUN && seenRun) || (kind == LINE_SHOWN && seenShown) ||
                     (kind == LINE_STAGE && a >= 1 && a <= 3 && seenStage[a - 1]);
        if (twice)
            return foreign("its header says a time twice");
        if (kind == LINE_RUN) {
            run.first = a;
            run.frames = b;
            seenRun = true;
        } else if (kind == LINE_SHOWN) {
            run.shownFrom = a;
            seenShown = true;
        } else if (kind == LINE_STAGE) {
            if (a < 1 || a > 3)
                return foreign("its header names a stage " + std::to_string(a));
            run.stage[a - 1] = b;
            seenStage[a - 1] = true;
        }
    }
    if (!seenRun || !seenShown || !seenStage[0] || !seenStage[1] || !seenStage[2])
        return foreign("its header lacks the run's place or a stage's time");
    long long total = 0; // lines of up to 10^8 frames: past 32 bits in a few dozen
    for (const DemoRun &r : run.demo)
        total += r.count;
    long stages = run.stage[0] + run.stage[1] + run.stage[2];
    if (run.frames < 1 || run.frames > kMostRunFrames || run.stage[0] < 1 || run.stage[1] < 1 ||
        run.stage[2] < 1)
        return foreign("a time in its header is out of range");
    if (stages != run.frames)
        return foreign("its stages' " + std::to_string(stages) + " frames are not the run's " +
                       std::to_string(run.frames));
    if (run.first < 1 || (long long)run.first + run.frames - 1 != total)
        return foreign("its run does not end with its " + std::to_string(total) + " frames");
    if (run.shownFrom < 1 || run.shownFrom > run.first)
        return foreign("it is watched from after the run's start");
    *out = run;
    return true;
}

uint64_t KeptDemoHash(const std::string &demoText)
{
    uint64_t h = 0xcbf29ce484222325ull; // FNV-1a
    for (unsigned char c : demoText)
        h = (h ^ c) * 0x100000001b3ull;
    return h;
}

static void PutU32(std::vector<uint8_t> *b, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b->push_back((uint8_t)(v >> (8 * i)));
}

static uint32_t GetU32(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static void PutFloat(std::vector<uint8_t> *b, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(b, v);
}

static float GetFloat(const uint8_t *p)
{
    uint32_t v = GetU32(p);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

std::vector<uint8_t> FormatGhost(const KeptRun &run, uint64_t demoHash)
{
    std::vector<uint8_t> b(kGhostMagic, kGhostMagic + 8);
    PutU32(&b, (uint32_t)demoHash);
    PutU32(&b, (uint32_t)(demoHash >> 32));
    for (long s : run.stage)
        PutU32(&b, (uint32_t)s);
    for (const GhostFrame &g : run.ghost) {
        for (float f : {g.pos.x, g.pos.y, g.pos.z, g.cosHeading, g.sinHeading})
            PutFloat(&b, f);
        for (int8_t v : {g.tail, g.wing2, g.leg, g.sway})
            b.push_back((uint8_t)v);
        b.push_back(g.bow2);
    }
    return b;
}

bool ParseGhost(const std::vector<uint8_t> &bytes, const KeptRun &run, uint64_t demoHash,
                std::vector<GhostFrame> *out, std::string *error)
{
    auto fail = [&](const std::string &why) {
        *error = why;
        return false;
    };
    const uint8_t *p = bytes.data();
    if (bytes.size() < kGhostHeaderBytes || std::memcmp(p, kGhostMagic, 8) != 0)
        return fail("not a ghost this game wrote");
    uint64_t hash = GetU32(p + 8) | (uint64_t)GetU32(p + 12) << 32;
    if (hash != demoHash)
        return fail("it belongs to another best.demo");
    for (int s = 0; s < 3; s++)
        if ((long)GetU32(p + 16 + 4 * s) != run.stage[s])
            return fail("its stages are not best.demo's");
    if (bytes.size() != kGhostHeaderBytes + kGhostFrameBytes * (size_t)run.frames)
        return fail("it is cut short or too long");
    std::vector<GhostFrame> ghost((size_t)run.frames);
    for (size_t i = 0; i < ghost.size(); i++) {
        const uint8_t *f = p + kGhostHeaderBytes + kGhostFrameBytes * i;
        GhostFrame &g = ghost[i];
        g.pos = {GetFloat(f), GetFloat(f + 4), GetFloat(f + 8)};
        g.cosHeading = GetFloat(f + 12);
        g.sinHeading = GetFloat(f + 16);
        g.tail = (int8_t)f[20];
        g.wing2 = (int8_t)f[21];
        g.leg = (int8_t)f[22];
        g.sway = (int8_t)f[23];
        g.bow2 = f[24];
        // Far from any stage, or no turn: drawn, it would be no dragon anywhere.
        float turn = g.cosHeading * g.cosHeading + g.sinHeading * g.sinHeading;
        bool sane = std::fabs(g.pos.x) < 1e5f && std::fabs(g.pos.y) < 1e5f &&
                    std::fabs(g.pos.z) < 1e5f && std::fabs(turn - 1) < 1e-3f && g.bow2 <= 60;
        if (!sane) // NaN fails every comparison above
            return fail("frame " + std::to_string(i + 1) + " is no place a dragon can be");
    }
    *out = std::move(ghost);
    return true;
}

// ---------------------------------------------------------------------------
// Reading and keeping

// best.demo and its ghost from the store: true with the run (its ghost empty when best.ghost
// is missing or not its own). Each fault is said once when `warn`; a broken best.demo is
// never read as a run.
static bool ReadBest(bool warn, KeptRun *run)
{
    std::vector<uint8_t> bytes;
    std::string why, demoPath = Where(kDemoName), ghostPath = Where(kGhostName);
    SettingsResult r = ReadKeptFile(kDemoName, kDemoMaxBytes, &bytes, &why);
    if (r == SETTINGS_NONE)
        return false;
    if (r == SETTINGS_FAILED) {
        if (warn)
            Warn(demoPath + ": " + why + kIgnored);
        return false;
    }
    std::string text(bytes.begin(), bytes.end());
    std::string error;
    KeptRun read;
    if (!ParseKeptRun(text, demoPath.c_str(), &read, &error)) {
        if (warn)
            Warn(error + kIgnoredReplaced);
        return false;
    }
    r = ReadKeptFile(kGhostName, kGhostHeaderBytes + kGhostFrameBytes * kGhostMaxFrames, &bytes,
                     &why);
    if (r == SETTINGS_NONE)
        why = kGhostMissing;
    if (r == SETTINGS_READ)
        ParseGhost(bytes, read, KeptDemoHash(text), &read.ghost, &why);
    if (read.ghost.empty() && warn)
        Warn(ghostPath + ": " + why + kNoGhost);
    *run = std::move(read);
    return true;
}

static void WarnKeep(const std::string &where, const std::string &why, const char *outcome)
{
    if (!warnedKeep)
        Warn(where + ": " + why + outcome);
    warnedKeep = true;
}

// Replaces the kept run with this better one, unless the store holds one at least as good
// by now. A file there that is no kept run is set aside first, never lost.
static bool KeepRun(const KeptRun &run)
{
    std::vector<uint8_t> bytes;
    std::string why, error;
    SettingsResult r = ReadKeptFile(kDemoName, kDemoMaxBytes, &bytes, &why);
    if (r == SETTINGS_FAILED) {
        WarnKeep(Where(kDemoName), std::string(kNoCompare) + " (" + why + ")", kNotKept);
        return false;
    }
    if (r == SETTINGS_READ) {
        KeptRun stored;
        std::string old(bytes.begin(), bytes.end());
        if (ParseKeptRun(old, kDemoName, &stored, &error)) {
            if (stored.frames <= run.frames) {
                // Another copy of the game kept this one since: it is the run to race now.
                if ((!haveBest || stored.frames < best.frames) && ReadBest(false, &stored)) {
                    best = std::move(stored);
                    haveBest = true;
                    OverlayRaceStages(best.stage);
                }
                return false;
            }
        } else if (!WriteKeptFile(kOldName, bytes.data(), bytes.size(), &why)) {
            WarnKeep(Where(kOldName), std::string(kNoSetAside) + " (" + why + ")", kNotKept);
            return false;
        }
    }
    std::string text = FormatKeptRun(run);
    if (text.size() > kDemoMaxBytes) {
        WarnKeep(Where(kDemoName), kTooLarge, kNotKept);
        return false;
    }
    if (!WriteKeptFile(kDemoName, text.data(), text.size(), &why)) {
        WarnKeep(Where(kDemoName), why, kNotKept);
        return false;
    }
    best = run;
    haveBest = true;
    OverlayRaceStages(best.stage);
    if (run.ghost.empty()) {
        WarnKeep(Where(kGhostName), kTooLong, kGhostNotKept);
        return true;
    }
    std::vector<uint8_t> ghost = FormatGhost(run, KeptDemoHash(text));
    if (!WriteKeptFile(kGhostName, ghost.data(), ghost.size(), &why))
        WarnKeep(Where(kGhostName), why, kGhostNotKept);
    return true;
}

void KeptRunsStart(bool keep)
{
    keeping = keep;
    haveBest = false;
    best = KeptRun();
    finishedThisSitting = warnedKeep = false;
    KeptRunsFresh();
    playGhost.clear();
    for (long &c : counted)
        c = 0;
    InputKeepSession(keep);
    GhostShow(nullptr);
    if (!keep)
        return;
    haveBest = ReadBest(true, &best);
    if (haveBest)
        OverlayRaceStages(best.stage);
    // The kept run and the settings' best time agree: a kept run is at least as good as the
    // best time unless the best time is older than the kept runs or its run was lost.
    if (haveBest && (settings.bestFrames == 0 || best.frames < settings.bestFrames)) {
        settings.bestFrames = best.frames;
        SettingsChanged();
    }
}

const KeptRun *KeptRunBest()
{
    return haveBest ? &best : nullptr;
}

bool KeptRunsKept()
{
    return keeping;
}

// ---------------------------------------------------------------------------
// Following the play

void KeptRunsFresh()
{
    inPlay = onTitle = false;
    titleFrom = lastIdle = 0;
}

static void FollowTitleFrame()
{
    inPlay = false; // a play left by Escape; a finished one has ended already
    if (!onTitle)
        titleFrom = InputSessionFrames();
    onTitle = true;
    if (scenes.startRequested == 0)
        lastIdle = InputSessionFrames();
}

static void PlayStarted()
{
    inPlay = true;
    onTitle = false;
    playFirst = InputSessionFrames() + 1;
    long shown = lastIdle + 1 - kShownBeforeEnter;
    playShownFrom = shown > titleFrom ? shown : titleFrom;
    if (playShownFrom < 1)
        playShownFrom = 1;
    for (long &c : counted)
        c = 0;
    // Room for a play of a quarter of an hour up front: a frame of it allocates nothing.
    playGhost.clear();
    if (keeping && !Watching())
        playGhost.reserve(60 * 60 * 15);
}

static int8_t Small(float v)
{
    return (int8_t)(v < -127 ? -127 : v > 127 ? 127 : v);
}

static void PlayFrame(int stage)
{
    if (!inPlay || stage < 1 || stage > 3)
        return;
    counted[stage - 1]++;
    if (!keeping || Watching() || (long)playGhost.size() >= kGhostMaxFrames)
        return;
    GhostFrame g;
    g.pos = dragon.pos;
    g.cosHeading = dragon.headingMatrix._11;
    g.sinHeading = dragon.headingMatrix._31;
    g.tail = Small((float)dragon.tailAngle);
    g.wing2 = Small(dragon.wingAngle * 2);
    g.leg = Small((float)dragon.legSwing);
    g.sway = Small((float)dragon.bodySway);
    g.bow2 = (uint8_t)Small(fire.pose * 2);
    playGhost.push_back(g);
}

static void PlayFinished(long frames)
{
    bool followed = inPlay;
    inPlay = false;
    if (Watching())
        return;
    finishedThisSitting = true;
    if (!keeping || !followed)
        return;
    KeptRun run;
    run.first = playFirst;
    run.frames = frames;
    run.shownFrom = playShownFrom;
    for (int s = 0; s < 3; s++)
        run.stage[s] = counted[s];
    // Only a play the session followed whole is a demo of it.
    if (frames != InputSessionFrames() - playFirst + 1 ||
        counted[0] + counted[1] + counted[2] != frames || counted[0] < 1 || counted[1] < 1 ||
        counted[2] < 1 || frames > kMostRunFrames)
        return;
    if (haveBest && best.frames <= frames)
        return; // slower: the store is not even read
    InputSessionRuns(&run.demo);
    if ((long)playGhost.size() == frames)
        run.ghost.swap(playGhost);
    playGhost.clear();
    KeepRun(run);
}

void KeptRunAfterFrame()
{
    PlayFollowed f = OverlayTakeFollowed();
    if (f.title)
        FollowTitleFrame();
    if (f.started)
        PlayStarted();
    if (f.stage)
        PlayFrame(f.stage);
    if (f.finished)
        PlayFinished(f.frames);
    if (!f.title && !f.stage)
        inPlay = false; // a frame the screens did not follow: Escape left the stage in it
}

// The ghost of the frame about to run: the best run's dragon at the same count of frames
// into the stage.
static bool GhostNow(GhostFrame *out)
{
    int s = stage.number;
    if (!keeping || !inPlay || Watching() || !haveBest || best.ghost.empty() || s < 1 || s > 3)
        return false;
    if (settings.ghost == GHOST_OFF || (settings.ghost == GHOST_AFTER && !finishedThisSitting))
        return false;
    long at = counted[s - 1];
    if (at >= best.stage[s - 1])
        return false;
    for (int k = 0; k < s - 1; k++)
        at += best.stage[k];
    *out = best.ghost[(size_t)at];
    return true;
}

void KeptRunBeforeFrame()
{
    GhostFrame g;
    GhostShow(GhostNow(&g) ? &g : nullptr);
}
