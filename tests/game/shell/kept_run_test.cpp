// kept_run_test.cpp -- the best run kept as a demo, watching it, the ghost and the splits,
// played in this process as the player plays: keys held pass by pass through the key layer
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "overlay/overlay.h"
#include "overlay/settings.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_gfx.h"
#include "platform/keys.h"
#include "shell/input.h"
#include "shell/kept_run.h"
#include "shell/loop.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "shell/watch.h"
#include "tests/temp_folder.h"
#include "tests/test_files.h"

namespace {

std::string FullGame()
{
    return ReadFile(QM_SOURCE_DIR "/demos/full-game.demo");
}

// The full game with the dragon standing still for a second as stage 1 begins.
std::string SlowGame()
{
    std::string demo = FullGame();
    size_t at = demo.find("# stage 1");
    EXPECT_NE(at, std::string::npos);
    return demo.insert(at, "60\n");
}

// Enter, walk and breathe fire in stage 1, Escape while walking, a while on the title: the
// dragon carries its walk and its swings into the next play.
const char kLeftByEscape[] = "1 RETURN\n84\n60 UP\n20 UP X Z\n1 ESCAPE\n37\n";

// The keys a demo holds, as the player's keys held pass after pass.
std::vector<HeadlessKeyRun> Held(const std::string &demo)
{
    std::vector<DemoRun> runs;
    std::string error;
    EXPECT_TRUE(ParseDemo(demo.data(), demo.size(), "held", &runs, &error)) << error;
    int count;
    const KeyBinding *map = DefaultKeyMap(&count);
    std::vector<HeadlessKeyRun> held;
    for (const DemoRun &r : runs) {
        HeadlessKeyRun h = {r.count, {}};
        for (int k = 0; k < GAME_FRAME_KEYS; k++) {
            int i = 0;
            while (i < count && !(map[i].gameKey == k && map[i].input < KEY_PAD))
                i++;
            if ((r.keys >> k) & 1)
                h.keys.push_back(map[i].input);
        }
        held.push_back(h);
    }
    return held;
}

long Passes(const std::vector<HeadlessKeyRun> &held)
{
    long n = 0;
    for (const HeadlessKeyRun &h : held)
        n += h.passes;
    return n;
}

// Each line without its frame number: {"frame":N, dropped.
std::vector<std::string> Lines(const std::string &trace)
{
    std::vector<std::string> lines;
    for (size_t pos = 0, end; (end = trace.find('\n', pos)) != std::string::npos; pos = end + 1) {
        size_t comma = trace.find(',', pos);
        lines.push_back(trace.substr(comma, end - comma));
    }
    return lines;
}

// A first frame also holds the sound calls of the start-up before it.
std::string WithoutSounds(const std::string &line)
{
    return line.substr(0, line.find("\"sounds\":"));
}

Vec3 TracedPos(const std::string &line)
{
    size_t at = line.find("\"dragonPos\":[");
    EXPECT_NE(at, std::string::npos);
    const char *p = line.c_str() + at + 13;
    char *end;
    Vec3 v;
    v.x = std::strtof(p, &end);
    v.y = std::strtof(end + 1, &end);
    v.z = std::strtof(end + 1, &end);
    return v;
}

// The first frame (1 the first) whose trace line says this stage.
long StageStart(const std::vector<std::string> &lines, int stage)
{
    std::string mark = "\"stageNo\":" + std::to_string(stage) + ",";
    for (size_t i = 0; i < lines.size(); i++)
        if (lines[i].find(mark) != std::string::npos)
            return (long)i + 1;
    return -1;
}

struct Sitting {
    std::string trace, err;
};

struct KeptRuns : ::testing::Test {
    TempFolder folder{"qm_kept_"};
    std::string home, data, config;
    char cwd[4096] = "";

    void SetUp() override
    {
        ASSERT_FALSE(folder.path.empty());
        home = folder.path;
        data = home + "/data";
        config = home + "/config";
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(QM_GAME_DIR), 0);
    }
    void TearDown() override
    {
        HeadlessWindowScript({});
        HeadlessWindowHoldKeys({});
        EXPECT_EQ(chdir(cwd), 0);
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
    }

    std::string Kept(const char *name) { return data + "/quillmoor/" + name; }
    void Forget() { std::system(("rm -rf '" + data + "' '" + config + "'").c_str()); }

    // One sitting of the player's own play on the headless backends: these keys held, these
    // taps, then the window closed. With stops, the loop halts at each of those frames for
    // look() to see it, and goes on.
    Sitting Play(const std::vector<HeadlessKeyRun> &held,
                 std::vector<HeadlessWindowEvent> taps = {}, std::vector<long> stops = {},
                 std::function<void(long)> look = nullptr, const std::string &playdemo = "")
    {
        Sitting s;
        std::string trace = home + "/live.jsonl";
        Options opt;
        opt.headless = true;
        opt.overlays = true;
        opt.live = playdemo.empty();
        opt.playdemo = playdemo;
        opt.trace = trace;
        if (playdemo.empty())
            taps.push_back({Passes(held) + 1, HEADLESS_QUIT});
        HeadlessWindowScript(taps);
        HeadlessWindowHoldKeys(held);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(StartUp(opt, HeadlessBackends()), 0);
        for (long stop : stops) {
            frameLimit = stop;
            EXPECT_EQ(RunLoop(), 0);
            EXPECT_EQ(frameCount, stop);
            look(stop);
        }
        frameLimit = 0;
        EXPECT_EQ(RunLoop(), 0);
        ShutDown();
        s.err = ::testing::internal::GetCapturedStderr();
        s.trace = ReadFile(trace);
        std::remove(trace.c_str());
        return s;
    }

    // A demo replayed by the game itself, headless, in a process of its own.
    std::string Replay(const std::string &demoPath)
    {
        std::string trace = home + "/replay.jsonl";
        std::string cmd = "cd '" QM_GAME_DIR "' && '" QM_GAME_BINARY "' --headless --playdemo '" +
                          demoPath + "' --trace '" + trace + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::string text = ReadFile(trace);
        std::remove(trace.c_str());
        return text;
    }

    KeptRun ReadKept()
    {
        KeptRun run;
        std::string error;
        EXPECT_TRUE(ParseKeptRun(ReadFile(Kept("best.demo")), "best.demo", &run, &error)) << error;
        return run;
    }
};

TEST_F(KeptRuns, AFinishedRunIsKeptAndReplaysToTheTraceOfThePlayThatMadeIt)
{
    struct Case {
        const char *what;
        std::string session;
    } cases[] = {
        {"the sitting's first play", FullGame()},
        {"a play after one left by Escape", kLeftByEscape + FullGame()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Forget();
        Sitting s = Play(Held(c.session));
        EXPECT_EQ(s.err, "");
        KeptRun run = ReadKept();
        EXPECT_EQ(run.frames, 5380) << "the full game's play, from stage 1 to the title";
        EXPECT_EQ(run.stage[0] + run.stage[1] + run.stage[2], run.frames);
        std::string settingsText = ReadFile(config + "/quillmoor/settings");
        EXPECT_NE(settingsText.find("best_frames 5380\n"), std::string::npos) << settingsText;
        std::string demoText = ReadFile(Kept("best.demo"));
        std::vector<uint8_t> ghostBytes;
        std::string ghost = ReadFile(Kept("best.ghost")), error;
        ghostBytes.assign(ghost.begin(), ghost.end());
        EXPECT_TRUE(ParseGhost(ghostBytes, run, KeptDemoHash(demoText), &run.ghost, &error))
            << error;

        std::string replayed = Replay(Kept("best.demo"));
        size_t frames = Lines(replayed).size();
        EXPECT_EQ((long)frames, run.first + run.frames - 1);
        ASSERT_GE(s.trace.size(), replayed.size());
        EXPECT_TRUE(s.trace.compare(0, replayed.size(), replayed) == 0)
            << "the kept demo's trace differs from the play's";
    }
}

TEST_F(KeptRuns, OnlyAFasterRunReplacesTheKeptOne)
{
    struct Case {
        const char *what;
        std::string first, second;
    } cases[] = {
        {"a slower run leaves it", FullGame(), SlowGame()},
        {"a faster one replaces it", SlowGame(), FullGame()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Forget();
        Play(Held(c.first));
        std::string before = ReadFile(Kept("best.demo"));
        Sitting s = Play(Held(c.second));
        EXPECT_EQ(s.err, "");
        EXPECT_EQ(ReadKept().frames, 5380);
        if (c.first == FullGame()) {
            EXPECT_TRUE(ReadFile(Kept("best.demo")) == before) << "the kept run was rewritten";
        }
        std::string settingsText = ReadFile(config + "/quillmoor/settings");
        EXPECT_NE(settingsText.find("best_frames 5380\n"), std::string::npos) << settingsText;
    }
}

TEST_F(KeptRuns, ABrokenOrForeignKeptRunIsIgnoredWithOneWarningAndNeverLost)
{
    // A run kept by the game, slower than the one each case plays.
    Play(Held(SlowGame()));
    std::string slowDemo = ReadFile(Kept("best.demo"));
    enum Kind { DEMO, FOLDER, GHOST };
    struct Case {
        const char *what;
        Kind kind;
        std::string bytes;
        const char *warning; // at start-up, naming the file
        bool replaced;       // the finished run takes its place
    } cases[] = {
        {"not a demo", DEMO, std::string("\x89PNG\r\n\x1a\n\0\0", 10),
         "best.demo:1: expected a frame count", true},
        {"a demo the game did not keep", DEMO, "30\n1 RETURN\n200 UP\n",
         "best.demo: not a run the game kept", true},
        {"stages that do not add up", DEMO,
         "# run from frame 2, 3 frames\n# watched from frame 1\n# stage 1: 1 frames\n"
         "# stage 2: 1 frames\n# stage 3: 2 frames\n4\n",
         "are not the run's 3", true},
        {"a folder in its place", FOLDER, "", "best.demo: not a regular file", false},
        {"a broken ghost", GHOST, "qmghost1 but not much more", "best.ghost: not a ghost", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = data + "/quillmoor";
        std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
        if (c.kind == DEMO)
            WriteFile(Kept("best.demo"), c.bytes);
        if (c.kind == FOLDER)
            mkdir(Kept("best.demo").c_str(), 0700);
        if (c.kind == GHOST) {
            WriteFile(Kept("best.demo"), slowDemo);
            WriteFile(Kept("best.ghost"), c.bytes);
        }
        Sitting s = Play(Held(FullGame()));
        // Said once at start-up; a folder is said again when the run cannot take its place.
        size_t first = s.err.find('\n');
        ASSERT_NE(first, std::string::npos) << s.err;
        std::string warning = s.err.substr(0, first);
        EXPECT_NE(warning.find("warning: " + dir), std::string::npos) << warning;
        EXPECT_NE(warning.find(c.warning), std::string::npos) << warning;
        size_t lines = 0;
        for (char ch : s.err)
            lines += ch == '\n';
        EXPECT_EQ(lines, c.kind == FOLDER ? 2u : 1u) << s.err;
        if (c.replaced) {
            EXPECT_EQ(ReadKept().frames, 5380);
            if (c.kind == DEMO) {
                EXPECT_TRUE(ReadFile(Kept("best.demo.old")) == c.bytes) << "the old file is lost";
            }
        } else {
            struct stat st;
            EXPECT_TRUE(stat(Kept("best.demo").c_str(), &st) == 0 && S_ISDIR(st.st_mode));
        }
    }
}

// The ghost's ten draws: see-through meshes that write no depth.
std::vector<const DrawRecord *> GhostDraws(const HeadlessDevice *dev, bool ghost)
{
    std::vector<const DrawRecord *> ghosts, all;
    for (const DrawRecord &d : dev->draws)
        if (d.kind == DRAW_MESH && d.zwrite == 0)
            ghosts.push_back(&d);
    if (ghost)
        return ghosts;
    // The dragon's own: the same meshes, drawn solid.
    for (const DrawRecord &d : dev->draws)
        for (const DrawRecord *g : ghosts)
            if (d.kind == DRAW_MESH && d.zwrite == 1 && d.mesh == g->mesh) {
                all.push_back(&d);
                break;
            }
    return all;
}

TEST_F(KeptRuns, TheGhostIsWhereTheBestRunsDragonWasAtTheSameFrameOfTheStage)
{
    Sitting best = Play(Held(FullGame()));
    std::vector<std::string> fast = Lines(best.trace);
    std::string keptDemo = ReadFile(Kept("best.demo")), keptGhost = ReadFile(Kept("best.ghost"));
    std::string slowPath = home + "/slow.demo";
    WriteFile(slowPath, SlowGame());
    std::vector<std::string> slow = Lines(Replay(slowPath));
    long fastStart[4] = {0, 86, StageStart(fast, 2), StageStart(fast, 3)};
    long slowStart[4] = {0, 86, StageStart(slow, 2), StageStart(slow, 3)};
    ASSERT_EQ(slowStart[2] - fastStart[2], 60);

    enum Expect { DRAGON, BEST_RUN, NONE };
    struct Case {
        const char *what;
        std::string session, ghostSetting, playdemo;
        long offset; // frames of the session before the play looked at
        Expect expect;
    } cases[] = {
        {"the same run: the ghost is the dragon", FullGame(), "on", "", 0, DRAGON},
        {"a slower run", SlowGame(), "on", "", 0, BEST_RUN},
        {"the ghost off", SlowGame(), "off", "", 0, NONE},
        {"on after a finished run, none yet", SlowGame(), "after", "", 0, NONE},
        {"on after a finished run, one finished", FullGame() + SlowGame(), "after", "", 5465,
         BEST_RUN},
        {"a demo", "", "on", slowPath, 0, NONE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(Kept("best.demo"), keptDemo);
        WriteFile(Kept("best.ghost"), keptGhost);
        WriteFile(config + "/quillmoor/settings", "ghost " + c.ghostSetting + "\n");
        const long *start = c.expect == DRAGON ? fastStart : slowStart;
        // Frames into each stage: its first steps, later on, and with the split showing.
        // After a play in the same sitting the dragon's path may differ from a fresh start's
        // (it carries its walk): there only stage 1, which begins as it always does.
        struct Look {
            int stage;
            long into;
        } looks[] = {{1, 30}, {1, 400}, {2, 10}, {2, 700}, {3, 250}};
        size_t lookCount = c.offset ? 2 : 5;
        std::vector<long> stops;
        for (size_t i = 0; i < lookCount; i++)
            stops.push_back(c.offset + start[looks[i].stage] + looks[i].into);
        int seen = 0;
        auto look = [&](long frame) {
            const Look &l = looks[seen++];
            SCOPED_TRACE("stage " + std::to_string(l.stage) + ", frame " + std::to_string(l.into));
            const HeadlessDevice *dev = AsHeadless(device);
            std::vector<const DrawRecord *> ghost = GhostDraws(dev, true);
            if (c.expect == NONE) {
                EXPECT_TRUE(ghost.empty());
                return;
            }
            std::vector<const DrawRecord *> dragon = GhostDraws(dev, false);
            ASSERT_GE(ghost.size(), 10u) << "the dragon's ten meshes";
            ASSERT_EQ(ghost.size(), dragon.size()) << "drawn as the dragon is, part by part";
            EXPECT_LT(ghost[0]->material.Diffuse.a, 0.5f);
            if (c.expect == DRAGON) {
                for (size_t i = 0; i < ghost.size(); i++)
                    for (int e = 0; e < 16; e++)
                        EXPECT_EQ(ghost[i]->world.At(e / 4, e % 4),
                                  dragon[i]->world.At(e / 4, e % 4))
                            << "part " << i << ", element " << e;
                return;
            }
            // Where the best run's dragon was as many frames into this stage.
            Vec3 want = TracedPos(fast[(size_t)(fastStart[l.stage] + l.into - 1)]);
            Vec3 own = TracedPos(slow[(size_t)(frame - c.offset - 1)]);
            const Mat4 &w = ghost[0]->world;
            EXPECT_EQ(w._41, want.x);
            EXPECT_EQ(w._42, want.y);
            EXPECT_EQ(w._43, want.z);
            // In stage 1 the slower dragon is a second behind; from stage 2 on it walks the
            // same path as the stage began later, so the ghost keeps to it.
            bool together = own.x == want.x && own.y == want.y && own.z == want.z;
            if (c.offset == 0) {
                EXPECT_EQ(together, l.stage > 1);
            }
            if (l.stage == 2 && l.into == 10) {
                std::string split = OverlayNow().split;
                EXPECT_EQ(split, SplitLine(1, slowStart[2] - 86, fastStart[2] - 86, nullptr));
                EXPECT_NE(split.find("+1.0"), std::string::npos) << split;
            }
        };
        Play(c.playdemo.empty() ? Held(c.session) : std::vector<HeadlessKeyRun>{}, {}, stops, look,
             c.playdemo);
        EXPECT_EQ(seen, (int)lookCount);
    }
}

TEST_F(KeptRuns, WatchingShowsTheKeptRunAndThePlayAfterItIsAsFromStartUp)
{
    // Kept after a play left by Escape: the frames before the run are run hidden.
    Play(Held(kLeftByEscape + FullGame()));
    KeptRun run = ReadKept();
    ASSERT_GT(run.shownFrom, 100);
    std::vector<std::string> kept = Lines(Replay(Kept("best.demo")));
    std::string afterPath = home + "/after.demo";

    long hiddenPasses = (run.shownFrom - 1 + kHiddenFramesPerPass - 1) / kHiddenFramesPerPass;
    long total = (long)kept.size();
    // V on the title, or Options' row for it: up from the first row past Back.
    const std::vector<HeadlessWindowEvent> byKey = {{20, 'V'}}, byOptions = {{20, 'O'},
                                                                             {21, KEY_UP},
                                                                             {22, KEY_UP},
                                                                             {23, KEY_ENTER}};
    struct Case {
        const char *what;
        std::vector<HeadlessWindowEvent> taps;
        long start;    // the pass in which watching starts
        long escapeAt; // the pass that presses Escape (held ten passes); 0: shown to its end
    } cases[] = {
        {"V, shown to its end", byKey, 20, 0},
        {"Options' row, shown to its end", byOptions, 23, 0},
        {"V, Escape in stage 2", byKey, 20, 20 + 1 + hiddenPasses + 2000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        long tap = c.start;
        // The watch ends in this pass; the next plays the full game, after the frames the
        // Escape is still held.
        long end = c.escapeAt ? c.escapeAt : tap + hiddenPasses + (total - run.shownFrom + 1) + 1;
        long idle = c.escapeAt ? 9 : 0;
        std::vector<HeadlessKeyRun> held = {{end, {}}};
        if (c.escapeAt) {
            held = {{c.escapeAt - 1, {}}, {10, {KEY_ESCAPE}}};
        }
        std::vector<HeadlessKeyRun> game = Held(FullGame());
        held.insert(held.end(), game.begin(), game.end());
        Sitting s = Play(held, c.taps);
        std::vector<std::string> lines = Lines(s.trace);
        EXPECT_EQ(s.err, "");

        // The watch: every frame of the kept demo, the hidden ones too, as the demo replays.
        long watched =
            c.escapeAt ? c.escapeAt - tap - 1 - hiddenPasses + (run.shownFrom - 1) : total;
        ASSERT_GE((long)lines.size(), tap - 1 + watched);
        ASSERT_EQ(WithoutSounds(lines[(size_t)(tap - 1)]), WithoutSounds(kept[0]));
        for (long f = 1; f < watched; f++)
            ASSERT_EQ(lines[(size_t)(tap - 1 + f)], kept[(size_t)f]) << "watched frame " << f + 1;

        // Then the game afresh: the full game as a fresh start plays it.
        WriteFile(afterPath, (idle ? std::to_string(idle) + "\n" : "") + FullGame());
        std::vector<std::string> fresh = Lines(Replay(afterPath));
        ASSERT_EQ(lines.size(), (size_t)(tap - 1 + watched) + fresh.size());
        size_t after = (size_t)(tap - 1 + watched);
        ASSERT_EQ(WithoutSounds(lines[after]), WithoutSounds(fresh[0]));
        for (size_t f = 1; f < fresh.size(); f++)
            ASSERT_EQ(lines[after + f], fresh[f]) << "frame " << f + 1 << " after watching";
    }
}

TEST(Splits, EachStagesTimeAndItsDifferenceFromTheBestRun)
{
    const uint32_t ahead = 0x8CF08C, behind = 0xFF8C70, even = 0xEEEAF6;
    struct Case {
        int stage;
        long frames, best;
        const char *text;
        uint32_t color;
    } cases[] = {
        {1, 1886, 2012,
         "Stage 1 0:31.4  \xE2\x88\x92"
         "2.1",
         ahead},
        {2, 2012, 1886, "Stage 2 0:33.5  +2.1", behind},
        {3, 600, 600,
         "Stage 3 0:10.0  \xC2\xB1"
         "0.0",
         even},
        {1, 1886, 0, "Stage 1 0:31.4", even}, // no best run yet
        {1, 1883, 1885,
         "Stage 1 0:31.3  \xE2\x88\x92"
         "0.1",
         ahead}, // as the shown times differ
        {2, 1889, 1885,
         "Stage 2 0:31.4  \xC2\xB1"
         "0.0",
         even},
        {2, 5000, 1000, "Stage 2 1:23.3  +1:06.7", behind},
        {3, 216060, 216000, "Stage 3 1:00:01.0  +1.0", behind},
    };
    for (const Case &c : cases) {
        uint32_t color = 0;
        EXPECT_EQ(SplitLine(c.stage, c.frames, c.best, &color), c.text);
        EXPECT_EQ(color, c.color) << c.text;
    }
}

} // namespace
