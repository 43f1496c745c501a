// play_test.cpp -- the whole game with its screens on: they follow the play, change none
// of it, and every letter they set is in the built font
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "overlay/lang.h"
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
// drawn and without, and with a player's settings that bind other keys and speak Japanese
// (a demo holds the game's keys: it plays as recorded).
TEST(Play, TheTraceIsTheSameWithTheScreensShownAndOtherKeysBound)
{
    std::string base = ::testing::TempDir() + "qm_overlays_" + std::to_string(getpid());
    std::string config = base + "_config";
    ASSERT_EQ(std::system(("mkdir -p '" + config + "/quillmoor' '" + config + "_none'").c_str()),
              0);
    WriteFile(config + "/quillmoor/settings",
              "key_jump Z\nkey_fire X\nkey_up W\nkey_tilt_up Up\ninvert_tilt 1\nlanguage ja\n");
    std::string traces[3];
    for (int i = 0; i < 3; i++) {
        traces[i] = base + std::to_string(i) + ".jsonl";
        std::string home = i == 2 ? config : config + "_none";
        std::string cmd = "cd '" QM_GAME_DIR "' && XDG_CONFIG_HOME='" + home + "' '" +
                          QM_GAME_BINARY "' --headless --playdemo '" + std::string(QM_SOURCE_DIR) +
                          "/demos/full-game.demo' --trace '" + traces[i] + "'" +
                          (i ? " --overlays" : "") + " 2>/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    std::string plain = ReadFile(traces[0]);
    EXPECT_GT(plain.size(), 1000000u);
    EXPECT_TRUE(plain == ReadFile(traces[1])) << "the screens changed the game";
    EXPECT_TRUE(plain == ReadFile(traces[2])) << "the player's keys changed the demo";
    for (const std::string &t : traces)
        std::remove(t.c_str());
    std::system(("rm -rf '" + config + "' '" + config + "_none'").c_str());
}

// Every text of the table in both languages, set in the faces it is shown in, has all its
// letters in the built font; the rows keep the names' order.
TEST(Play, EveryTextInEveryLanguageIsInTheFont)
{
    ASSERT_EQ(chdir(QM_GAME_DIR), 0);
    std::string error;
    ASSERT_TRUE(TextCheckMetrics("Texture/font.txt", &error)) << error;
    // Only the letters used: the picture stays small, whatever the languages hold.
    int width = 0, height = 0;
    std::string metrics = ReadFile("Texture/font.txt");
    ASSERT_EQ(
        std::sscanf(metrics.c_str() + metrics.find("\nsize "), "\nsize %d %d", &width, &height), 2);
    EXPECT_LE((long)width * height, 512L * 1024) << width << "x" << height;
    for (int id = 0; id < TEXT_COUNT; id++) {
        EXPECT_EQ(TextRowId(id), id) << "the text table's row " << id << " is out of order";
        for (int l = 0; l < LANGUAGE_COUNT; l++) {
            std::string text = TextIn(l, id);
            EXPECT_FALSE(text.empty()) << "text " << id << " has no words in language " << l;
            int before = TextMissingLetters();
            // Line by line: the start-up's messages have several (a message box shows them).
            for (size_t at = 0, end; at <= text.size(); at = end + 1) {
                end = std::min(text.find('\n', at), text.size());
                std::string line = text.substr(at, end - at);
                TextWidth(FACE_BODY, line.c_str());
                if (TextFace(id) == FACE_HEADING)
                    TextWidth(FACE_HEADING, line.c_str());
            }
            EXPECT_EQ(TextMissingLetters(), before) << "text " << id << ": " << text;
        }
    }
}

} // namespace
