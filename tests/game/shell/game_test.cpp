// game_test.cpp -- the game as a whole: its command line, start-up, demos, the stage's Escape
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include "assets/mesh_asset.h"
#include "assets/texture.h"
#include "audio/sound.h"
#include "game_run.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_gfx.h"
#include "platform/shared/texture.h"
#include "shell/input.h"
#include "shell/loop.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "shell_fixture.h"
#include "stage/candles.h"
#include "stage/lights.h"
#include "stage/setup.h"
#include "stage/stage_frame.h"
#include "title/title.h"

// Title, Enter, the fade, stage 1, Escape back, release, Escape again to quit.
static const char walkDemo[] = "# a short visit to stage 1\n"
                               "30\n1 RETURN\n120\n10 UP\n5 UP Z\n1 ESCAPE\n10\n1 ESCAPE\n";

TEST(Game, HelpPrintsUsageAndExitsZero)
{
    // Usage that was asked for goes to standard output, with nothing on the error stream; the next
    // test expects the reverse for bad arguments.
    GameRun r = RunGame("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("usage: quillmoor"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--timedemo FILE"), std::string::npos);
    EXPECT_EQ(r.err, "");
}

TEST(Game, BadUsageExitsTwoWithUsageOnStderr)
{
    // The unknown key is on the second line, so the message must carry the file name followed by
    // \":2:\".
    std::string bad = Temp("bad_demo.txt");
    WriteFile(bad, "10\n5 RETURN SHIFT\n");
    struct Case {
        std::string args, message;
    } cases[] = {
        {"--bogus", "unknown argument \"--bogus\""},
        {"--headless --frames ten", "--frames"},
        {"--window --fullscreen", "exclude"},
        {"--headless --playdemo '" + bad + "'", bad + ":2: unknown key \"SHIFT\""},
        {"--headless --playdemo /nonexistent/demo.txt", "/nonexistent/demo.txt"},
    };
    for (const Case &c : cases) {
        GameRun r = RunGame(c.args);
        // Status 2 stands for a command line or demo that is refused; the tests of unwritable
        // outputs and missing content below expect 1.
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.args;
    }
    EXPECT_NE(RunGame("--bogus").err.find("usage: quillmoor"), std::string::npos);
    std::remove(bad.c_str());
}

TEST(Game, OutputFilesThatCannotBeWrittenStopTheStartWithTheirName)
{
    for (const char *args : {"--headless --record /nonexistent/dir/demo.txt",
                             "--headless --trace /nonexistent/dir/trace.jsonl",
                             "--headless --frames 3 --screenshot 2:/nonexistent/dir/a.png"}) {
        GameRun r = RunGame(args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_NE(r.err.find("/nonexistent/dir/"), std::string::npos) << r.err;
    }
    // One that can be written, where no picture is drawn: said when its frame comes.
    std::string shot = Temp("never.png");
    // The run lasts three frames, so the picture asked for at frame 2 comes due and the one at
    // frame 9 does not. Neither may make the run fail.
    GameRun r = RunGame("--headless --frames 3 --screenshot 2:'" + shot + "' --screenshot 9:b.png");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("no picture"), std::string::npos) << r.err;
    // access fails when the file does not exist, so a nonzero result is the good one here.
    EXPECT_NE(access(shot.c_str(), F_OK), 0) << "the check at the start left a file";
}

TEST(Game, MissingContentIsListedInOneMessage)
{
    std::string dir = Temp("empty");
    // A fresh empty folder serves as the game folder, so every content file is missing at once and
    // has to appear in a single message.
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    GameRun r = RunGame("--headless --frames 1", dir.c_str());
    // Removed before the checks, so that a failed check does not leave it behind. rmdir works only
    // on an empty folder.
    rmdir(dir.c_str());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("43 files are missing"), std::string::npos) << r.err;
    for (const char *f :
         {"Texture/title.png", "XFile/doragon_jaw.x", "XFile/map4-02.x", "XFile/woodbox_burn.x",
          "Sound/StageBGM.wav", "Sound/fire.wav", "Texture/font.txt"})
        EXPECT_NE(r.err.find(f), std::string::npos) << f;
}

TEST(Game, HeadlessDemoRunsToItsEndAndTracesTheSameBytesEveryTime)
{
    std::string demo = Temp("walk_demo.txt");
    std::string trace1 = Temp("trace1.jsonl");
    std::string trace2 = Temp("trace2.jsonl");
    WriteFile(demo, walkDemo);
    // Two separate processes play the same demo and differ only in the name of the trace, so any
    // difference between the traces comes from state that is not determined by the demo.
    GameRun a = RunGame("--headless --playdemo '" + demo + "' --trace '" + trace1 + "'");
    GameRun b = RunGame("--headless --playdemo '" + demo + "' --trace '" + trace2 + "'");
    EXPECT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(b.status, 0) << b.err;
    std::string t1 = ReadFile(trace1), t2 = ReadFile(trace2);
    EXPECT_FALSE(t1.empty());
    // Comparing inside EXPECT_TRUE keeps a failure from printing both traces in full.
    EXPECT_TRUE(t1 == t2) << "the same demo traced differently";
    // Quit by the last Escape on the title: every frame of the demo ran.
    size_t last = t1.rfind("{\"frame\":");
    // The counts in the demo add up to 30 + 1 + 120 + 10 + 5 + 1 + 10 + 1 = 178, and frames are
    // numbered from 1. The 14 characters compared include the comma after the number, so 1780
    // would not pass as 178.
    EXPECT_EQ(t1.compare(last, 14, "{\"frame\":178,\""), 0) << t1.substr(last, 40);
    EXPECT_NE(t1.find("\"currentScene\":\"StageFrame\""), std::string::npos);
    std::remove(demo.c_str());
    std::remove(trace1.c_str());
    std::remove(trace2.c_str());
}

// The page plays game after game in one process: each starts from the state the first
// started from, whatever the one before left.
TEST(Game, ASecondGameInTheSameProcessTracesAsTheFirst)
{
    char cwd[4096];
    // This test runs the game inside the test process, so it has to change folder itself and put
    // the old one back for the tests that follow.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(QM_GAME_DIR), 0);
    std::string demo = Temp("again_demo.txt");
    WriteFile(demo, walkDemo);
    std::string traces[2];
    for (std::string &t : traces) {
        Options opt;
        opt.headless = true;
        opt.playdemo = demo;
        opt.trace = Temp("again.jsonl");
        ASSERT_EQ(StartUp(opt, HeadlessBackends()), 0);
        EXPECT_EQ(RunLoop(), 0);
        // The trace is read only after the shutdown, which puts the finished file in place under
        // its name.
        EXPECT_TRUE(ShutDown());
        t = ReadFile(opt.trace);
        std::remove(opt.trace.c_str());
    }
    std::remove(demo.c_str());
    EXPECT_EQ(chdir(cwd), 0);
    // Without this check, two games that both stayed on the title would agree and prove little
    // about what a stage leaves behind.
    ASSERT_NE(traces[0].find("\"currentScene\":\"StageFrame\""), std::string::npos);
    EXPECT_TRUE(traces[0] == traces[1]) << "the second game started where the first ended";
}

TEST(Game, ShippedDemosPlayToTheirEnd)
{
    DIR *d = opendir(QM_SOURCE_DIR "/demos");
    ASSERT_NE(d, nullptr);
    int played = 0;
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        size_t dot = name.rfind('.');
        // Names without a dot and those with other endings are passed over, which also drops the
        // \".\" and \"..\" entries that readdir returns.
        if (dot == std::string::npos || (name.substr(dot) != ".demo" && name.substr(dot) != ".txt"))
            continue;
        GameRun r = RunGame("--headless --playdemo '" QM_SOURCE_DIR "/demos/" + name + "'");
        EXPECT_EQ(r.status, 0) << name << "\n" << r.err;
        played++;
    }
    closedir(d);
    // Guards against a pass in which no demo was found and so none was played.
    EXPECT_GT(played, 0);
}

TEST(Game, TerminationSignalQuitsThroughTheNormalShutdown)
{
    std::string demo = Temp("long_demo.txt");
    std::string rec = Temp("signal_record.txt");
    std::string trace = Temp("signal_trace.jsonl");
    // Far more frames than can run before the signal, so the game cannot end by itself first.
    WriteFile(demo, "100000000\n");
    // The kill comes once the trace shows frames, that is, while the loop runs (the trace
    // is written beside its name until it is complete).
    std::string cmd = "cd '" QM_GAME_DIR "' && { '" QM_GAME_BINARY "' --headless --playdemo '" +
                      demo + "' --record '" + rec + "' --trace '" + trace +
                      "' --trace-only fadeAlpha >/dev/null 2>&1 </dev/null & pid=$!; "
                      "for i in $(seq 300); do [ -s \"$(ls '" +
                      trace +
                      "'.*.part 2>/dev/null)\" ] && break; sleep 0.1; done; "
                      "kill -TERM $pid; wait $pid; }";
    // The loop in the command waits at most about 30 seconds for trace lines. Its last command is
    // the wait for the game, so the status checked next is the game's own, and a death by the
    // signal would show as nonzero.
    int raw = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
    // The recording and the trace are put in place by the shutdown.
    std::vector<DemoRun> runs;
    std::string text = ReadFile(rec), error;
    ASSERT_TRUE(ParseDemo(text.data(), text.size(), "rec", &runs, &error)) << error;
    // No key is held in the demo, so all its frames belong to one run. That run is still open when
    // the signal comes, and only a proper shutdown writes it.
    ASSERT_EQ(runs.size(), 1u) << "the recording was not finished: " << text;
    std::string lines = ReadFile(trace);
    EXPECT_EQ(lines.back(), '\n') << "the trace was cut off";
    // Each trace line ends in one newline, so counting them gives the frames traced; the recording
    // must hold exactly as many.
    EXPECT_EQ(runs[0].count, (long)std::count(lines.begin(), lines.end(), '\n'));
    for (const std::string &f : {demo, rec, trace})
        std::remove(f.c_str());
}

// The integer after "name": in a trace line; -1 when absent.
static long Field(const std::string &line, const char *name)
{
    size_t at = line.find(std::string("\"") + name + "\":");
    // The 3 covers the two quotes and the colon around the name: for stageNo, 7 + 3 = 10
    // characters are skipped. atol then reads up to the first character that is not part of the
    // number.
    return at == std::string::npos ? -1 : std::atol(line.c_str() + at + std::strlen(name) + 3);
}

TEST(Game, AfterStageThreeTheTitleComesAtOnceAndTheBlinkGoesOn)
{
    std::string demo = Temp("after_stage3.demo");
    std::string trace = Temp("after_stage3.jsonl");
    // The five frames without keys added at the end let the title run on after stage 3, so that
    // its first frame is in the trace.
    WriteFile(demo, ReadFile(QM_SOURCE_DIR "/demos/full-game.demo") + "\n5\n");
    GameRun r = RunGame("--headless --playdemo '" + demo + "' --trace '" + trace +
                        "' --trace-only currentScene,stageNo,fadeAlpha,blinkAlpha,blinkStep");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    std::string text = ReadFile(trace);
    // Takes only lines closed by a newline. Index 0 holds the first frame.
    for (size_t pos = 0, end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1)
        lines.push_back(text.substr(pos, end - pos));
    // The last title frame before stage 1 (its line already names the stage, which it
    // started) and the first title frame after stage 3.
    long lastBefore = -1, firstAfter = -1;
    // Starts at 1 because each line is judged together with the one before it.
    for (size_t i = 1; i < lines.size(); i++) {
        bool title = lines[i].find("\"TitleFrame\"") != std::string::npos;
        bool wasStage = lines[i - 1].find("\"StageFrame\"") != std::string::npos;
        // Only the first line that does not name the title counts; the check for a negative value
        // keeps later stage lines from replacing it.
        if (!title && lastBefore < 0)
            lastBefore = (long)i;
        if (title && wasStage && Field(lines[i - 1], "stageNo") == 3)
            firstAfter = (long)i + 1; // the frame that ends stage 3 stores the title
    }
    ASSERT_GE(lastBefore, 0);
    ASSERT_GT(firstAfter, 0) << "the demo did not finish stage 3";
    // The index was set one past the line where the title appears, so it could lie beyond the end
    // of the trace.
    ASSERT_LT(firstAfter, (long)lines.size());
    const std::string &before = lines[lastBefore], &after = lines[firstAfter];
    EXPECT_EQ(Field(after, "fadeAlpha"), 0) << after;
    long step = Field(before, "blinkStep");
    // The blink must stand one title frame further than before stage 1, as if the stages had taken
    // no time. With blinkAlpha 100 and blinkStep 1 before, 105 is expected after; with a step of
    // -1, 95.
    EXPECT_EQ(Field(after, "blinkAlpha"), Field(before, "blinkAlpha") + 5 * step) << before << "\n"
                                                                                  << after;
    for (const std::string &f : {demo, trace})
        std::remove(f.c_str());
}

TEST(Game, TimedemoPrintsFrameFigures)
{
    std::string demo = Temp("time_demo.txt");
    WriteFile(demo, "40\n");
    // The demo's 40 frames must be the number reported. Only the labels of the other figures are
    // checked, since the times depend on the machine.
    GameRun r = RunGame("--headless --timedemo '" + demo + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("timedemo: 40 frames, "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("median "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("99th percentile "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("longest "), std::string::npos) << r.out;
    std::remove(demo.c_str());
}

// The logs a developer turns on from the environment print what figures.sh reads, in
// order, and nothing when off or (for start-up) when no step was slow.
TEST(Game, StartUpStepsAndFrameGapsPrintOnlyWhenAskedFor)
{
    struct Case {
        const char *startupLog, *frameGaps;
        bool steps, gaps;
    } cases[] = {{nullptr, nullptr, false, false},
                 {"1", nullptr, false, false}, // no step takes a second headless
                 {"all", "1", true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.startupLog ? c.startupLog : "-") + " " +
                     (c.frameGaps ? c.frameGaps : "-"));
        // The game inherits the environment of this process. A variable the case leaves out is
        // removed, so that a value set by the developer running the tests cannot switch a log on.
        for (auto [name, value] :
             {std::pair<const char *, const char *>{"QM_STARTUP_LOG", c.startupLog},
              {"QM_FRAME_GAPS", c.frameGaps}})
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        GameRun r = RunGame("--headless --frames 30");
        // Cleared again before the checks, so that later tests do not start their games with the
        // logs on.
        unsetenv("QM_STARTUP_LOG");
        unsetenv("QM_FRAME_GAPS");
        EXPECT_EQ(r.status, 0) << r.err;
        size_t at = 0;
        for (const char *step : {"window made", "content read and checked", "device made",
                                 "drawing warmed up", "first frame shown"}) {
            // Each search begins where the previous step was found, so steps printed in the wrong
            // order count as missing. While nothing is found the position stays at 0 and the whole
            // output is searched.
            size_t found = r.err.find(step, at);
            EXPECT_EQ(found != std::string::npos, c.steps) << step << "\n" << r.err;
            if (found != std::string::npos)
                at = found;
        }
        size_t gaps = r.err.find("30 frames shown, ");
        EXPECT_EQ(gaps != std::string::npos, c.gaps) << r.err;
        if (gaps != std::string::npos) {
            EXPECT_NE(r.err.find(" of them half a frame or more late, longest gap ", gaps),
                      std::string::npos)
                << r.err;
        }
    }
}

TEST(Game, FramesLimitAndRecordingStopCleanly)
{
    std::string rec = Temp("rec.txt");
    GameRun r =
        RunGame("--headless --frames 25 --record '" + rec + "' --screenshot 3:'" + rec + ".png'");
    EXPECT_EQ(r.status, 0) << r.err;
    std::string text = ReadFile(rec);
    // The 25 frames have to form one line with a bare count. The newline in front keeps a longer
    // number such as 125 from matching.
    EXPECT_NE(text.find("\n25\n"), std::string::npos) << text; // no keys on headless
    EXPECT_NE(r.err.find("no screenshot"), std::string::npos) << r.err;
    std::remove(rec.c_str());
}

// In-process: the whole headless start-up, then stage frames driven by hand.
struct StageEscape : ::testing::Test {
    char cwd[4096];
    bool started = false;
    void SetUp() override
    {
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(QM_GAME_DIR), 0);
        Options opt;
        opt.headless = true;
        ASSERT_EQ(StartUp(opt, HeadlessBackends()), 0);
        started = true;
        // These globals outlive a game in the same process, so values left by an earlier test
        // would otherwise decide how this one begins.
        scenes.escapeLatch = scenes.startRequested = scenes.fadeAlpha =
            0; // as a fresh process has them
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp fails part of the way, and a test that shuts the game down
        // itself clears the flag. In both cases there is nothing left to shut down here.
        if (!started)
            return;
        ShutDown();
        EXPECT_EQ(device, nullptr);
        EXPECT_EQ(meshBody.mesh, nullptr);
        EXPECT_EQ(chdir(cwd), 0);
    }
    // Plays the runs and returns the loop's status. The game stays up afterwards, so a test can
    // call this several times and carry on from the state the last call left.
    static int RunDemo(const std::vector<DemoRun> &runs)
    {
        InputPlayRuns(runs);
        return RunLoop();
    }
};

TEST_F(StageEscape, StageEscapeLatchTable)
{
    // Escape leaves the stage only when it is down and the latch is clear, and leaving sets the
    // latch. While the key stays down the latch holds; a frame with the key up clears it.
    struct Case {
        bool escDown;
        int latchBefore;
        bool toTitle;
        int latchAfter;
    } cases[] = {
        {false, 0, false, 0},
        {false, 1, false, 0},
        {true, 0, true, 1},
        {true, 1, false, 1},
    };
    for (const Case &c : cases) {
        StartStage1();
        ASSERT_EQ(scenes.current, StageFrame);
        scenes.escapeLatch = c.latchBefore;
        // Set to values other than zero, so that the checks below can tell that leaving for the
        // title cleared them.
        scenes.startRequested = 1;
        scenes.fadeAlpha = 255;
        // The device goes on counting over all the cases, so each case compares with the count at
        // its own start.
        int presented = AsHeadless(device)->framesPresented;
        LoopReset();
        // The mask 2 is the Escape key, and the run is one frame long, so the checks see the
        // effect of a single stage frame.
        RunDemo({{1, c.escDown ? (uint16_t)2 : (uint16_t)0}});
        EXPECT_EQ(scenes.current, c.toTitle ? TitleFrame : StageFrame)
            << c.escDown << c.latchBefore;
        EXPECT_EQ(scenes.escapeLatch, c.latchAfter) << c.escDown << c.latchBefore;
        // Leaving the stage ends the frame at once: nothing presented.
        EXPECT_EQ(AsHeadless(device)->framesPresented - presented, c.toTitle ? 0 : 1);
        if (c.toTitle) {
            EXPECT_EQ(scenes.startRequested, 0);
            EXPECT_EQ(scenes.fadeAlpha, 0);
        }
    }
}

TEST_F(StageEscape, EscapeHeldIntoTitleDoesNotQuitUntilPressedAgain)
{
    // Enter, the fade into stage 1, a few stage frames, Escape held for 20 frames.
    EXPECT_EQ(RunDemo({{1, 1}, {84, 0}, {5, 0}, {20, 2}}), 0);
    EXPECT_EQ(frameCount, 110);
    EXPECT_EQ(scenes.current, TitleFrame);
    EXPECT_EQ(scenes.escapeLatch, 1);
    // Still held with Enter: stage 1 starts normally and ignores the held Escape.
    EXPECT_EQ(RunDemo({{1, 3}, {84, 2}, {5, 2}}), 0);
    EXPECT_EQ(scenes.current, StageFrame);
    // Released and pressed again in the stage: back to the title, latched again.
    EXPECT_EQ(RunDemo({{1, 0}, {1, 2}}), 0);
    EXPECT_EQ(scenes.current, TitleFrame);
    // Released and pressed again on the title: quits after that frame.
    EXPECT_EQ(RunDemo({{1, 0}, {1, 2}, {5, 0}}), 0);
    // The count carries on from one call to the next: 110, then 90, then 2 to leave the stage,
    // then 2 to quit, 204 in all.
    EXPECT_EQ(frameCount, 110 + 90 + 2 + 2);
}

// Drops the "sounds" field of every line: sound timing follows the device, game state must not.
static std::string WithoutSounds(const std::string &trace)
{
    std::string out;
    size_t pos = 0;
    while (pos < trace.size()) {
        size_t end = trace.find('\n', pos);
        if (end == std::string::npos)
            end = trace.size();
        std::string line = trace.substr(pos, end - pos);
        // The line is cut from this field to its end, including whatever follows it. Lines without
        // the field are kept whole, and each line gets its newline back.
        size_t s = line.rfind(",\"sounds\":");
        out += (s == std::string::npos ? line : line.substr(0, s)) + "\n";
        pos = end + 1;
    }
    return out;
}

TEST(Game, WindowedRunTracesTheSameGameAsHeadlessAndTakesScreenshots)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    std::string demo = Temp("gl_demo.txt");
    std::string headless = Temp("gl_trace_headless.jsonl");
    std::string windowed = Temp("gl_trace_window.jsonl");
    std::string shot = Temp("gl_title.png");
    WriteFile(demo, walkDemo);
    GameRun h = RunGame("--headless --playdemo '" + demo + "' --trace '" + headless + "'");
    ASSERT_EQ(h.status, 0) << h.err;
    // Frame 20 falls within the 30 idle frames that open the demo, so the screenshot shows the
    // title.
    GameRun w = RunGame("--window --timedemo '" + demo + "' --trace '" + windowed +
                        "' --screenshot 20:'" + shot + "'");
    // A machine that cannot start the renderer skips the test; other failures still fail it below.
    if (w.status == 1 && w.err.find("DirectX9") != std::string::npos)
        GTEST_SKIP() << "no OpenGL 3.3 here: " << w.err;
    ASSERT_EQ(w.status, 0) << w.err;
    EXPECT_TRUE(WithoutSounds(ReadFile(headless)) == WithoutSounds(ReadFile(windowed)))
        << "the game state differs between the backends";

    Image img;
    std::string why;
    ASSERT_TRUE(LoadImageFile(shot.c_str(), &img, &why)) << why;
    EXPECT_EQ(img.width, 640);
    EXPECT_EQ(img.height, 480);
    long lit = 0;
    // A pixel counts as lit when its red, green and blue add up to more than 60; alpha is left
    // out. More than a tenth of the picture, 30720 of 307200 pixels, must be lit, which a black
    // screenshot cannot reach.
    for (size_t i = 0; i < img.rgba.size(); i += 4)
        lit += img.rgba[i] + img.rgba[i + 1] + img.rgba[i + 2] > 60;
    EXPECT_GT(lit, 640 * 480 / 10) << "the title picture is not on the screenshot";
    for (const std::string &f : {demo, headless, windowed, shot})
        std::remove(f.c_str());
}

using StartUpTest = StageEscape;

TEST_F(StartUpTest, LeavesTheDeviceStatesLightsAndResourcesOfTheTable)
{
    HeadlessDevice *dev = AsHeadless(device);
    ASSERT_NE(dev, nullptr);
    struct {
        RenderState state;
        uint32_t value;
    } states[] = {
        {RS_ZENABLE, 1},
        {RS_ZWRITEENABLE, 1},
        {RS_ALPHABLENDENABLE, 1},
        {RS_SRCBLEND, BLEND_SRCALPHA},
        {RS_DESTBLEND, BLEND_INVSRCALPHA},
        {RS_CULLMODE, CULL_CW},
        {RS_DIFFUSEMATERIALSOURCE, MCS_MATERIAL},
        {RS_SPECULARENABLE, 1},
        {RS_LIGHTING, 1},
        {RS_AMBIENT, 0x00606060},
    };
    // Reads the states the headless device has stored, so this is what start-up leaves set before
    // the first frame.
    for (auto &s : states)
        EXPECT_EQ(dev->renderStates[s.state], s.value) << s.state;

    // Light 0 is the sun; 1 and 3 the candles; 2 the fire. Only the sun is on.
    const bool enabled[4] = {true, false, false, false};
    const int types[4] = {LIGHT_DIRECTIONAL, LIGHT_POINT, LIGHT_POINT, LIGHT_POINT};
    const float ranges[4] = {0, 30, 15, 30};
    const Vec3 positions[4] = {{0, 0, 0}, {12, 2, 40}, {0, 0, 0}, {-12, 2, 40}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(dev->lightEnabled[i], enabled[i]) << i;
        EXPECT_EQ(dev->lights[i].Type, types[i]) << i;
        EXPECT_EQ(dev->lights[i].Range, ranges[i]) << i;
        EXPECT_TRUE(dev->lights[i].Position == positions[i]) << i;
        EXPECT_EQ(dev->lights[i].Attenuation1, i ? 0.01f : 0.0f) << i;
    }
    EXPECT_TRUE(dev->lights[0].Direction == (Vec3{1, -1, 0.5f}));
    EXPECT_EQ(dev->lights[0].Diffuse.r, 0.7f);
    EXPECT_EQ(dev->lights[1].Diffuse.g, 0.2f);
    EXPECT_EQ(dev->lights[3].Specular.b, 0.5f);
    // The second candle keeps its own copy of its light, and that copy must agree with light 3 on
    // the device.
    EXPECT_TRUE(candles[1].light.Position == positions[3]);

    struct {
        Texture *tex;
        int w, h;
    } textures[] = {{texFire2, 256, 256},    {texFire, 256, 256}, {texFade, 256, 256},
                    {texPushEnter, 512, 64}, {texShade, 32, 32},  {texTitle, 1024, 512}};
    for (auto &t : textures) {
        ASSERT_NE(t.tex, nullptr);
        EXPECT_EQ(t.tex->width, t.w);
        EXPECT_EQ(t.tex->height, t.h);
    }
    for (MeshAsset *m :
         {&meshCandleStand, &meshDoor, &meshRope, &meshBody, &meshHead, &meshTail, &meshLFoot,
          &meshRFoot, &meshLHand, &meshRHand, &meshLWing, &meshRWing, &meshJaw})
        EXPECT_NE(m->mesh, nullptr);
    EXPECT_EQ(meshMap0.mesh, nullptr); // the stages load their own
    EXPECT_EQ(meshMetalBox.mesh, nullptr);
    const Mat4 identity = MatrixIdentity();
    // memcmp compares the bytes, so even a negative zero in place of a zero would fail.
    for (const Mat4 &m : camera.rootHistory)
        EXPECT_EQ(std::memcmp(&m, &identity, sizeof m), 0);
    EXPECT_NE(sndBgm.buffer, 0);
    EXPECT_NE(sndFire[9].buffer, 0);
    EXPECT_EQ(scenes.current, TitleFrame);
}

TEST_F(StartUpTest, ShutdownReleasesWhatStartUpAndTheStagesLoaded)
{
    // Through a stage start and back, so that the stage's meshes exist too.
    EXPECT_EQ(RunDemo({{1, 1}, {90, 0}, {1, 2}}), 0);
    // Shows that the stage did load its map, so that the null check after the shutdown means
    // something.
    EXPECT_NE(meshMap0.mesh, nullptr);
    ShutDown();
    // Keeps TearDown from shutting down a second time. TearDown then skips its other work as well,
    // so this test restores the working folder itself at the end.
    started = false;
    for (MeshAsset *m : {&meshMap0, &meshDoor, &meshJaw})
        EXPECT_EQ(m->mesh, nullptr);
    // The list is built after the shutdown and so copies the pointers as they are now; the meshes
    // above are reached through their addresses.
    for (Texture *t : {texFire2, texFire, texFade, texPushEnter, texShade, texTitle})
        EXPECT_EQ(t, nullptr);
    for (SoundSlot *s : {&sndBgm, &sndStart, &sndFire1A, &sndJump, &sndFire[0], &sndFire[9]})
        EXPECT_EQ(s->buffer, 0) << s->name;
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(chdir(cwd), 0);
}
