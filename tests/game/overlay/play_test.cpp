// play_test.cpp -- the whole game with its screens on: they follow the play, change none
// of it, and every letter they set is in the built font
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "overlay/overlay.h"
#include "overlay/text.h"
#include "platform/headless/headless.h"
#include "shell/input.h"
#include "shell/loop.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "stage/breath.h"
#include "tests/test_files.h"

namespace {

struct GameRun {
    std::string trace;
    OverlayState end;
    int missingLetters;
};

// The full-game demo and half a second of the title after it, headless, in this process,
// with the screens on.
GameRun PlayFullGame()
{
    GameRun r;
    std::string demo = Temp("play.demo");
    std::string trace = demo + ".jsonl";
    WriteFile(demo, ReadFile(QM_SOURCE_DIR "/demos/full-game.demo") + "\n30\n");
    Options opt;
    opt.headless = true;
    opt.overlays = true;
    opt.playdemo = demo;
    opt.trace = trace;
    opt.traceOnly = "currentScene,breathing";
    EXPECT_EQ(StartUp(opt, HeadlessBackends()), 0);
    EXPECT_EQ(RunLoop(), 0);
    r.end = OverlayNow();
    r.missingLetters = TextMissingLetters();
    ShutDown();
    r.trace = ReadFile(trace);
    std::remove(demo.c_str());
    std::remove(trace.c_str());
    return r;
}

TEST(Play, ScreensFollowThePlayAndChangeNothingOfTheGame)
{
    ASSERT_EQ(chdir(QM_GAME_DIR), 0);
    GameRun with = PlayFullGame();
    ASSERT_FALSE(with.trace.empty());
    EXPECT_EQ(with.missingLetters, 0) << "a text uses a sign the font does not have";

    // From the trace: the frames that ran as stage frames (the scene the frame before
    // left), and the breaths begun in them.
    long stageFrames = 0;
    int breaths = 0;
    bool inStage = false, breathing = false;
    for (size_t pos = 0, end; (end = with.trace.find('\n', pos)) != std::string::npos;
         pos = end + 1) {
        std::string line = with.trace.substr(pos, end - pos);
        bool b = line.find("\"breathing\":1") != std::string::npos;
        if (inStage) {
            stageFrames++;
            breaths += b && !breathing;
            breathing = b;
        }
        inStage = line.find("\"StageFrame\"") != std::string::npos;
    }
    EXPECT_GT(breaths, 3);
    EXPECT_EQ(with.end.playFrames, stageFrames);
    EXPECT_EQ(with.end.breaths, breaths);
    EXPECT_TRUE(with.end.ending) << "the ending card shows on the title after stage 3";
    EXPECT_FALSE(with.end.titleKeys) << "the ending card takes the keys' place";
}

// Every global and every sound call of the whole game, byte for byte, with the screens
// drawn and without.
TEST(Play, TheTraceIsTheSameWithTheScreensShown)
{
    std::string base = ::testing::TempDir() + "qm_overlays_" + std::to_string(getpid());
    std::string traces[2];
    for (int i = 0; i < 2; i++) {
        traces[i] = base + std::to_string(i) + ".jsonl";
        std::string cmd = "cd '" QM_GAME_DIR "' && '" QM_GAME_BINARY "' --headless --playdemo '" +
                          std::string(QM_SOURCE_DIR) + "/demos/full-game.demo' --trace '" +
                          traces[i] + "'" + (i ? " --overlays" : "") + " 2>/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    std::string plain = ReadFile(traces[0]);
    EXPECT_GT(plain.size(), 1000000u);
    EXPECT_TRUE(plain == ReadFile(traces[1]));
    for (const std::string &t : traces)
        std::remove(t.c_str());
}

} // namespace
