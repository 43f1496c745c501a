// input.cpp -- the per-frame key snapshot, demo replay and recording
#include "shell/input.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/text_lines.h"
#include "platform/keys.h"
#include "platform/system.h"
#include "shell/loop.h"

const char *const demoKeyNames[GAME_FRAME_KEYS] = {
    "RETURN", "ESCAPE", "LEFT", "UP", "RIGHT", "DOWN", "A", "D", "S", "W", "X", "Z"};

// A run longer than this is surely a typo (it is over two weeks at 60 frames a second).
static const long maxRunFrames = 100000000;
static const size_t maxDemoBytes = 64u << 20;

// The demo being replayed, as runs of its own: lines that hold the same keys are one run,
// and each takes 8 bytes, so a demo at the size limit stays a small multiple of its text.
struct PlayRun {
    uint32_t count;
    uint16_t keys;
};
static const long kMostPerRun = 0x7FFFFFFF;

static uint16_t frameKeys; // the keys of the current frame
static bool holdBack;
// Held while a menu had them, or the key that ended something around the game: away from
// the frames until let go of.
static uint16_t heldBack;
static std::vector<PlayRun> playRuns;
static bool playing;
static size_t playRun; // index of the current run
static long playLeft;  // frames left in it
static long playTotal;

static bool keepSession;
static std::vector<PlayRun> sessionRuns;
static long sessionFrames;

static OutputFile *recordFile;
static std::string recordPath;
static uint16_t recordKeys;
static long recordCount;

bool FrameKeyDown(int gameKey)
{
    return gameKey >= 0 && gameKey < GAME_FRAME_KEYS && ((frameKeys >> gameKey) & 1);
}

// Appends frames to the replay, to its last run when that holds the same keys.
static void AddPlayRun(long count, uint16_t keys)
{
    while (count > 0) {
        if (playRuns.empty() || playRuns.back().keys != keys ||
            playRuns.back().count == kMostPerRun)
            playRuns.push_back({0, keys});
        long n = std::min(count, kMostPerRun - (long)playRuns.back().count);
        playRuns.back().count += (uint32_t)n;
        count -= n;
    }
}

// Checks the text line by line and hands each run to add(count, keys).
template <class Add>
static bool ParseDemoText(const char *text, size_t size, const char *name, Add add,
                          std::string *error)
{
    size_t pos = 0;
    int lineNo = 0;
    std::string line;
    std::vector<std::string> words;
    while (NextLine(text, size, &pos, &line)) {
        lineNo++;
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);

        auto fail = [&](const std::string &why) {
            *error = std::string(name) + ":" + std::to_string(lineNo) + ": " + why;
            return false;
        };
        if (line.find('\0') != std::string::npos)
            return fail("not a text file");
        SplitWords(line, &words);
        if (words.empty())
            continue;
        const std::string &count = words[0];
        long n = 0;
        bool numeric = !count.empty();
        for (char c : count) {
            if (c < '0' || c > '9') {
                numeric = false;
                break;
            }
            if (n <= maxRunFrames)
                n = n * 10 + (c - '0');
        }
        if (!numeric)
            return fail("expected a frame count, found \"" + count + "\"");
        if (n < 1)
            return fail("the frame count must be at least 1");
        if (n > maxRunFrames)
            return fail("frame count " + count + " is too large");
        uint16_t keys = 0;
        for (size_t w = 1; w < words.size(); w++) {
            int k = 0;
            while (k < GAME_FRAME_KEYS && words[w] != demoKeyNames[k])
                k++;
            if (k == GAME_FRAME_KEYS)
                return fail("unknown key \"" + words[w] +
                            "\" (keys: RETURN ESCAPE LEFT UP RIGHT DOWN A D S W X Z)");
            keys |= (uint16_t)(1u << k);
        }
        add(n, keys);
    }
    return true;
}

bool ParseDemo(const char *text, size_t size, const char *name, std::vector<DemoRun> *runs,
               std::string *error)
{
    runs->clear();
    return ParseDemoText(
        text, size, name,
        [runs](long n, uint16_t keys) {
            runs->push_back({n, keys});
        },
        error);
}

static void StartReplay()
{
    playing = true;
    playRun = 0;
    playLeft = playRuns.empty() ? 0 : playRuns[0].count;
    playTotal = 0;
    for (const PlayRun &r : playRuns)
        playTotal += r.count;
}

void InputPlayRuns(const std::vector<DemoRun> &runs)
{
    playRuns.clear(); // keeps its room: holding keys in the tests allocates nothing
    for (const DemoRun &r : runs)
        AddPlayRun(r.count, r.keys);
    StartReplay();
}

bool InputPlayDemo(const char *path, std::string *error)
{
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadInputFile(path, maxDemoBytes, &bytes, &why)) {
        *error = std::string(path) + ": cannot read the demo: " + why;
        return false;
    }
    // Room for the most runs the text can hold, one a line of at least "1\n": pages never
    // written are never taken from the system, and what is left over goes at the end.
    const char *text = (const char *)bytes.data();
    size_t lines = 1;
    for (const char *p = text, *end = text + bytes.size();
         (p = (const char *)std::memchr(p, '\n', (size_t)(end - p))) != nullptr; p++)
        lines++;
    std::vector<PlayRun>().swap(playRuns);
    playRuns.reserve(std::min(lines, bytes.size() / 2 + 1));
    if (!ParseDemoText(text, bytes.size(), path, AddPlayRun, error)) {
        std::vector<PlayRun>().swap(playRuns);
        return false;
    }
    if (playRuns.capacity() > playRuns.size() + playRuns.size() / 4 + 16)
        playRuns.shrink_to_fit();
    StartReplay();
    return true;
}

// Writes to the recording, or says why it cannot and stops recording.
static void RecordWrite(const std::string &text, bool flush)
{
    std::string why;
    if (OutputWrite(recordFile, text.data(), text.size(), &why) &&
        (!flush || OutputFlush(recordFile, &why)))
        return;
    OutputError(recordPath, "cannot write the demo", why);
    OutputDiscard(recordFile);
    recordFile = nullptr;
}

bool InputRecord(const char *path, std::string *error)
{
    std::string why;
    recordFile = OutputOpen(path, &why);
    if (!recordFile) {
        *error = std::string(path) + ": cannot write the demo: " + why;
        return false;
    }
    recordPath = path;
    recordCount = 0;
    RecordWrite("# quillmoor demo: frames, then the keys held in them\n", false);
    return recordFile != nullptr;
}

long InputDemoFrames()
{
    return playing ? playTotal : 0;
}

// A finished run goes to the system at once, so a kill or a crash loses at most the run
// being held.
static void FlushRecordRun()
{
    if (!recordFile || recordCount == 0)
        return;
    std::string line = std::to_string(recordCount);
    for (int i = 0; i < GAME_FRAME_KEYS; i++)
        if ((recordKeys >> i) & 1)
            line += std::string(" ") + demoKeyNames[i];
    line += '\n';
    recordCount = 0;
    RecordWrite(line, true);
}

bool InputBeginFrame()
{
    if (playing) {
        while (playLeft == 0 && playRun < playRuns.size()) {
            if (++playRun < playRuns.size())
                playLeft = playRuns[playRun].count;
        }
        if (playRun >= playRuns.size())
            return false;
        frameKeys = playRuns[playRun].keys;
        playLeft--;
    } else {
        uint16_t keys = 0;
        for (int i = 0; i < GAME_FRAME_KEYS; i++)
            if (KeysSample(i))
                keys |= (uint16_t)(1u << i);
        if (holdBack)
            heldBack = keys;
        else
            heldBack &= keys;
        frameKeys = holdBack ? 0 : keys & (uint16_t)~heldBack;
        if (keepSession) {
            if (sessionRuns.empty() || sessionRuns.back().keys != frameKeys ||
                sessionRuns.back().count == kMostPerRun)
                sessionRuns.push_back({0, frameKeys});
            sessionRuns.back().count++;
            sessionFrames++;
        }
    }
    if (recordFile) {
        if (recordCount > 0 && (recordKeys != frameKeys || recordCount == maxRunFrames))
            FlushRecordRun();
        recordKeys = frameKeys;
        recordCount++;
    }
    return true;
}

void InputHoldBack(bool on)
{
    holdBack = on;
}

void InputDropFrame()
{
    if (recordFile && recordCount > 0)
        recordCount--;
}

void InputStopReplay()
{
    playing = false;
    playRuns.clear();
    frameKeys = 0;
}

bool InputRecording()
{
    return recordFile != nullptr;
}

void InputKeepSession(bool keep)
{
    keepSession = keep;
    InputSessionRestart();
}

void InputSessionRestart()
{
    sessionRuns.clear();
    sessionRuns.reserve(keepSession ? 1 << 14 : 0); // hours of key changes, 8 bytes each
    sessionFrames = 0;
}

long InputSessionFrames()
{
    return sessionFrames;
}

void InputSessionRuns(std::vector<DemoRun> *runs)
{
    runs->clear();
    for (const PlayRun &r : sessionRuns)
        runs->push_back({(long)r.count, r.keys});
}

void InputHoldBackKey(int gameKey)
{
    if (gameKey >= 0 && gameKey < GAME_FRAME_KEYS)
        heldBack |= (uint16_t)(1u << gameKey);
}

void InputClose(bool keep)
{
    if (recordFile && !keep) {
        OutputDiscard(recordFile);
        recordFile = nullptr;
    }
    if (recordFile) {
        FlushRecordRun();
        std::string why;
        if (recordFile && !OutputCommit(recordFile, &why))
            OutputError(recordPath, "cannot write the demo", why);
        recordFile = nullptr;
    }
    InputStopReplay();
    holdBack = false;
    heldBack = 0;
    InputKeepSession(false);
}
