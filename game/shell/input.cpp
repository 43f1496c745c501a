// input.cpp -- the per-frame key snapshot, demo replay and recording
#include "shell/input.h"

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

static uint16_t frameKeys;            // the keys of the current frame
static std::vector<DemoRun> playRuns; // the demo being replayed
static bool playing;
static size_t playRun; // index of the current run
static long playLeft;  // frames left in it
static long playTotal;

static OutputFile *recordFile;
static std::string recordPath;
static uint16_t recordKeys;
static long recordCount;

bool FrameKeyDown(int gameKey)
{
    return gameKey >= 0 && gameKey < GAME_FRAME_KEYS && ((frameKeys >> gameKey) & 1);
}

bool ParseDemo(const char *text, size_t size, const char *name, std::vector<DemoRun> *runs,
               std::string *error)
{
    runs->clear();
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
        DemoRun run = {n, 0};
        for (size_t w = 1; w < words.size(); w++) {
            int k = 0;
            while (k < GAME_FRAME_KEYS && words[w] != demoKeyNames[k])
                k++;
            if (k == GAME_FRAME_KEYS)
                return fail("unknown key \"" + words[w] +
                            "\" (keys: RETURN ESCAPE LEFT UP RIGHT DOWN A D S W X Z)");
            run.keys |= (uint16_t)(1u << k);
        }
        runs->push_back(run);
    }
    return true;
}

void InputPlayRuns(const std::vector<DemoRun> &runs)
{
    playRuns = runs;
    playing = true;
    playRun = 0;
    playLeft = playRuns.empty() ? 0 : playRuns[0].count;
    playTotal = 0;
    for (const DemoRun &r : playRuns)
        playTotal += r.count;
}

bool InputPlayDemo(const char *path, std::string *error)
{
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadInputFile(path, maxDemoBytes, &bytes, &why)) {
        *error = std::string(path) + ": cannot read the demo: " + why;
        return false;
    }
    std::vector<DemoRun> runs;
    if (!ParseDemo((const char *)bytes.data(), bytes.size(), path, &runs, error))
        return false;
    InputPlayRuns(runs);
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
        frameKeys = keys;
    }
    if (recordFile) {
        if (recordCount > 0 && (recordKeys != frameKeys || recordCount == maxRunFrames))
            FlushRecordRun();
        recordKeys = frameKeys;
        recordCount++;
    }
    return true;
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
    playing = false;
    playRuns.clear();
    frameKeys = 0;
}
