// trace_test.cpp -- the trace line: keys, number formatting, selection
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <unistd.h>

#include "audio/sound.h"
#include "platform/headless/headless.h"
#include "shell/loop.h"
#include "shell/startup.h"
#include "shell/trace.h"
#include "shell_fixture.h"
#include "stage/candles.h"
#include "stage/lights.h"
#include "stage/stage_frame.h"
#include "title/title.h"

// Sets a few game globals, has the trace write them to a temporary file and compares the text it
// reads back. Most tests go through TraceLine, which opens, writes one frame, closes, reads and
// removes the file; the sound test does these steps itself because it needs two frames in one
// file. TempPath creates the file through mkstemp, which fills in the X's in place, and closes the
// descriptor, since only the name is needed; the caller removes the file. The sound log is shared
// by the whole program, so it is emptied before a trace whose sounds matter.
static std::string TempPath()
{
    std::string path = testing::TempDir() + "qm_trace_XXXXXX";
    int fd = mkstemp(&path[0]);
    close(fd);
    return path;
}

// Writes the trace of one frame with only these globals and returns the line.
static std::string TraceLine(const char *only, int frame = 1)
{
    // Without this, sounds logged by an earlier test would appear in the line's "sounds" list.
    SoundLogClear();
    std::string path = TempPath();
    EXPECT_TRUE(TraceOpen(path.c_str(), only));
    TraceFrame(frame);
    // The trace is closed before the file is read, so that buffered text has reached it.
    TraceClose();
    std::string text = ReadFile(path);
    std::remove(path.c_str());
    return text;
}

TEST(Trace, NumbersAreShortestRoundTripAndNonFiniteIsNull)
{
    scenes.current = TitleFrame;
    scenes.fadeAlpha = -7;
    const float inf = std::numeric_limits<float>::infinity();
    // Each text is the fewest digits that read back as the same float: a third needs 0.33333334,
    // while 0.1f needs only 0.1. Negative zero keeps its sign, and NaN and the infinities become
    // null because JSON has no such numbers.
    struct Case {
        Vec3 v;
        const char *text;
    } cases[] = {
        {{0.1f, 5.2f, 1e-8f}, "[0.1,5.2,1e-08]"},
        {{1.0f, 0.0f, -0.0f}, "[1,0,-0]"},
        {{16777216.0f, 3.4028235e38f, 0.017453292f}, "[16777216,3.4028235e+38,0.017453292]"},
        {{std::nanf(""), inf, -inf}, "[null,null,null]"},
        {{1.0f / 3, -2.5f, 1e-45f}, "[0.33333334,-2.5,1e-45]"},
    };
    for (const Case &c : cases) {
        camera.eye = c.v;
        std::string want = std::string("{\"frame\":12,\"currentScene\":\"TitleFrame\","
                                       "\"fadeAlpha\":-7,\"cameraEye\":") +
                           c.text + ",\"sounds\":[]}\n";
        // Globals come in the trace's own order, whatever the order asked for.
        EXPECT_EQ(TraceLine("cameraEye,fadeAlpha,currentScene", 12), want);
    }
}

TEST(Trace, ScenesMatricesArraysAndLightsHaveTheirShapes)
{
    scenes.current = StageFrame;
    // Matrices are written row by row, so a translation lands in the last row, as the 13th to 15th
    // numbers.
    camera.yawMatrix = MatrixTranslation(1.5f, 2, 3);
    for (int i = 0; i < 15; i++)
        camera.rootHistory[i] = MatrixIdentity();
    // Only the last entry differs, in row 4, column 2, the 14th number; this shows that all 15
    // entries are written and in index order.
    camera.rootHistory[14]._42 = 4;
    candles[0].light = {};
    candles[0].light.Type = 1;
    candles[0].light.Position = {12, 2, 40};
    candles[0].light.Range = 30;
    std::string line = TraceLine("currentScene,yawMatrix,candleLight1,rootHistory");
    const char *ident = "[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]";
    std::string history = "[";
    for (int i = 0; i < 14; i++)
        history += std::string(ident) + ",";
    history += "[1,0,0,0,0,1,0,0,0,0,1,0,0,4,0,1]]";
    EXPECT_NE(line.find("\"currentScene\":\"StageFrame\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"yawMatrix\":[1,0,0,0,0,1,0,0,0,0,1,0,1.5,2,3,1]"), std::string::npos)
        << line;
    EXPECT_NE(line.find("\"rootHistory\":" + history), std::string::npos) << line;
    EXPECT_NE(line.find("\"candleLight1\":{\"Type\":1,"), std::string::npos) << line;
    EXPECT_NE(line.find("\"Position\":[12,2,40]"), std::string::npos) << line;
    EXPECT_NE(line.find("\"Range\":30"), std::string::npos) << line;
    scenes.current = nullptr;
    EXPECT_NE(TraceLine("currentScene").find("\"currentScene\":null"), std::string::npos);
}

TEST(Trace, FullLineCarriesEveryGlobalOnceAndEndsWithSounds)
{
    scenes.current = TitleFrame;
    // A null selection asks for all the globals.
    std::string line = TraceLine(nullptr, 3);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.compare(0, 10, "{\"frame\":3"), 0);
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    for (const TraceVar *v = traceVars; v->name; v++) {
        // The quotes and the colon are part of the key, so a name that is the beginning or end of
        // another does not match it.
        std::string key = std::string("\"") + v->name + "\":";
        size_t at = line.find(key);
        EXPECT_NE(at, std::string::npos) << v->name;
        // If the key was missing, at + 1 wraps round to 0 and this search finds nothing either, so
        // only the check above fails.
        EXPECT_EQ(line.find(key, at + 1), std::string::npos) << v->name << " twice";
    }
    EXPECT_NE(line.rfind(",\"sounds\":["), std::string::npos);
    EXPECT_EQ(line.compare(line.size() - 3, 3, "]}\n"), 0);
}

TEST(Trace, SoundsOfTheFrameAreWrittenThenCleared)
{
    SoundStartup(HeadlessSoundOpen);
    SoundSlot &s = sndStart;
    LoadSound(s, SilentWav().c_str());
    // Drops whatever loading the sound logged, so that the first line holds the Play alone.
    SoundLogClear();
    Play(s);
    std::string path = TempPath();
    ASSERT_TRUE(TraceOpen(path.c_str(), "fadeAlpha"));
    TraceFrame(1);
    // Nothing plays between the two frames, so the second line has an empty list only if writing
    // the first one cleared the log.
    TraceFrame(2);
    TraceClose();
    SoundShutdown();
    std::string text = ReadFile(path);
    std::remove(path.c_str());
    size_t second = text.find('\n') + 1;
    EXPECT_NE(text.find("\"sounds\":[[\"Play\",\"sndStart\"]]}\n"), std::string::npos) << text;
    EXPECT_EQ(text.substr(second), "{\"frame\":2,\"fadeAlpha\":" +
                                       std::to_string(scenes.fadeAlpha) + ",\"sounds\":[]}\n");
}
