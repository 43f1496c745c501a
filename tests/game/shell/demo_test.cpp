// demo_test.cpp -- the demo format: parsing, recording, replay into the key state
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

#include "shell/input.h"

// Tests demo texts on their way in and out: text to runs, runs to the keys of each frame, and
// frames back to text. A run is a frame count with a mask of the keys held during those frames.
// The parsing tests go through this helper, which returns the error, or an empty string on
// success. The replay tests queue runs with InputPlayRuns, step them with InputBeginFrame until it
// returns false, and finish with InputClose.
static std::string Parse(const std::string &text, std::vector<DemoRun> *runs)
{
    std::string error;
    if (!ParseDemo(text.data(), text.size(), "d.txt", runs, &error))
        return error;
    return "";
}

TEST(Demo, GoodLinesGiveRuns)
{
    // The masks show the bit of each key: RETURN is 0x001, ESCAPE 0x002, X 0x400 and Z 0x800, so
    // ESCAPE RETURN Z gives 0x803. The ten other keys together fill 0xFFC. A key named twice sets
    // its bit once, a count alone means no keys, and neither a final newline nor a space before
    // the comment sign is required.
    struct Case {
        const char *text;
        std::vector<DemoRun> runs;
    } cases[] = {
        {"", {}},
        {"# only a comment\n\n   \n", {}},
        {"30\n", {{30, 0}}},
        {"5 RETURN", {{5, 0x001}}},
        {"2 ESCAPE RETURN\t Z # breathe\n", {{2, 0x803}}},
        {"1 LEFT UP RIGHT DOWN A D S W X Z\r\n", {{1, 0xFFC}}},
        {"  7   X X \n3\n", {{7, 0x400}, {3, 0}}},
        {"100000000", {{100000000, 0}}},
        {"4#comment right after the count", {{4, 0}}},
    };
    for (const Case &c : cases) {
        std::vector<DemoRun> runs;
        ASSERT_EQ(Parse(c.text, &runs), "") << c.text;
        ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
        for (size_t i = 0; i < runs.size(); i++) {
            EXPECT_EQ(runs[i].count, c.runs[i].count) << c.text;
            EXPECT_EQ(runs[i].keys, c.runs[i].keys) << c.text;
        }
    }
}

TEST(Demo, BadLinesNameTheLineAndTheReason)
{
    struct Case {
        std::string text;
        const char *error;
    } cases[] = {
        {"RETURN 5", "d.txt:1: expected a frame count, found \"RETURN\""},
        {"10\n\n0 X", "d.txt:3: the frame count must be at least 1"},
        {"-4 X", "d.txt:1: expected a frame count"},
        {"3.5", "d.txt:1: expected a frame count"},
        {"# ok\n2 ENTER", "d.txt:2: unknown key \"ENTER\""},
        {"2 return", "d.txt:1: unknown key \"return\""},
        {"1 SPACE", "d.txt:1: unknown key \"SPACE\""},
        {"100000001", "d.txt:1: frame count 100000001 is too large"},
        {"99999999999999999999999 X", "d.txt:1: frame count"},
        {std::string("1\n2 X\0Z", 7), "d.txt:2: not a text file"},
    };
    for (const Case &c : cases) {
        std::vector<DemoRun> runs;
        std::string error = Parse(c.text, &runs);
        // Only the length of the expected text is compared, so a case may give just the start of a
        // message.
        EXPECT_EQ(error.compare(0, std::strlen(c.error), c.error), 0)
            << "text: " << c.text << "\nerror: " << error;
    }
}

TEST(Demo, ReplayGivesEachFramesKeysThenEnds)
{
    // The runs last 2 + 1 + 1 = 4 frames. The mask 0x802 holds ESCAPE and Z together, which the
    // last row of the table expects as back and fire.
    InputPlayRuns({{2, 0x001}, {1, 0}, {1, 0x802}});
    EXPECT_EQ(InputDemoFrames(), 4);
    struct {
        bool ret, esc, z;
    } want[] = {{1, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 1}};
    for (auto &w : want) {
        ASSERT_TRUE(InputBeginFrame());
        EXPECT_EQ(FrameKeyDown(GAME_START), w.ret);
        EXPECT_EQ(FrameKeyDown(GAME_BACK), w.esc);
        EXPECT_EQ(FrameKeyDown(GAME_FIRE), w.z);
        EXPECT_FALSE(FrameKeyDown(GAME_JUMP));
        EXPECT_FALSE(FrameKeyDown(GAME_PAUSE)) << "only the frame's keys are in a frame";
    }
    // The fifth call finds the runs used up and must report the end.
    EXPECT_FALSE(InputBeginFrame());
    InputClose();
}

TEST(Demo, RecordingReadsBackAsTheSameFrames)
{
    std::string name = testing::TempDir() + "qm_demo_XXXXXX";
    // mkstemp creates the file and fills in a unique name; only the name is needed, so the
    // descriptor is closed.
    int fd = mkstemp(&name[0]);
    const char *path = name.c_str();
    ASSERT_GE(fd, 0);
    close(fd);
    std::vector<DemoRun> played = {{3, 0}, {2, 0x001}, {1, 0x001}, {4, 0xC00}, {1, 0}};
    std::string error;
    // Recording has to be on before the first frame is taken, or the file would lack the opening
    // frames.
    ASSERT_TRUE(InputRecord(path, &error)) << error;
    InputPlayRuns(played);
    while (InputBeginFrame()) {
    }
    // The recording is read back only after this call, which ends it.
    InputClose();

    FILE *f = std::fopen(path, "rb");
    ASSERT_NE(f, nullptr);
    char buf[4096];
    size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    std::remove(path);
    std::vector<DemoRun> runs;
    ASSERT_EQ(Parse(std::string(buf, n), &runs), "");
    // Runs with the same keys are merged.
    std::vector<DemoRun> want = {{3, 0}, {3, 0x001}, {4, 0xC00}, {1, 0}};
    ASSERT_EQ(runs.size(), want.size()) << std::string(buf, n);
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(runs[i].count, want[i].count);
        EXPECT_EQ(runs[i].keys, want[i].keys);
    }
    // The mask 0xC00 is X plus Z, and it has to be written with the key names a person would type.
    EXPECT_NE(std::string(buf, n).find("\n4 X Z\n"), std::string::npos);
}

TEST(Demo, MissingDemoFileIsAClearError)
{
    std::string error;
    EXPECT_FALSE(InputPlayDemo("/nonexistent/demo.txt", &error));
    EXPECT_NE(error.find("/nonexistent/demo.txt"), std::string::npos) << error;
}
