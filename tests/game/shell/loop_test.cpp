// loop_test.cpp -- the frame loop: quitting, the Escape latch, window close, demo end
#include <cstdlib>
#include <new>

#include "platform/headless/headless.h"
#include "shell_fixture.h"
#include "stage/setup.h"
#include "stage/stage_frame.h"
#include "tests/alloc_counter.h"
#include "tests/process_memory.h"

using LoopTest = HeadlessGame;

// Runs the loop over a demo; returns the exit code.
static int RunDemo(const std::vector<DemoRun> &runs)
{
    InputPlayRuns(runs);
    return RunLoop();
}

TEST_F(LoopTest, TitleEscapeLatchTable)
{
    struct Case {
        bool escDown;
        int latchBefore;
        bool quits;
        int latchAfter;
    } cases[] = {
        {false, 0, false, 0},
        {false, 1, false, 0},
        {true, 0, true, 0},
        {true, 1, false, 1},
    };
    for (const Case &c : cases) {
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        scenes.escapeLatch = c.latchBefore;
        // Two frames with the same keys: a quit leaves after the first.
        EXPECT_EQ(RunDemo({{2, c.escDown ? Keys({GAME_BACK}) : (uint16_t)0}}), 0);
        long frames = c.quits ? 1 : 2;
        EXPECT_EQ(frameCount, frames) << c.escDown << c.latchBefore;
        EXPECT_EQ(dev->framesPresented, frames) << "the quitting frame is still presented";
        EXPECT_EQ(scenes.escapeLatch, c.latchAfter) << c.escDown << c.latchBefore;
    }
}

TEST_F(LoopTest, EscapeDuringStartFadeQuitsAfterDrawingThatFrame)
{
    EXPECT_EQ(RunDemo({{10, Keys({GAME_START})}, {1, Keys({GAME_BACK})}, {5, 0}}), 0);
    EXPECT_EQ(frameCount, 11);
    EXPECT_EQ(dev->framesPresented, 11);
    EXPECT_EQ(scenes.fadeAlpha, 33); // the Escape frame still advanced the fade
}

TEST_F(LoopTest, WindowCloseQuitsBeforeTheNextFrame)
{
    static int framesSeen;
    framesSeen = 0;
    scenes.current = [] {
        TitleFrame();
        if (++framesSeen == 3)
            HeadlessWindowInjectQuit();
    };
    EXPECT_EQ(RunDemo({{100, 0}}), 0);
    EXPECT_EQ(frameCount, 3);
    EXPECT_EQ(dev->framesPresented, 3);
}

TEST_F(LoopTest, LoopStopsAtFrameLimitOrDemoEnd)
{
    struct Case {
        long limit, demoFrames, ran;
    } cases[] = {{0, 7, 7}, {5, 7, 5}, {9, 7, 7}, {1, 1, 1}};
    for (const Case &c : cases) {
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        frameLimit = c.limit;
        EXPECT_EQ(RunDemo({{c.demoFrames, 0}}), 0);
        EXPECT_EQ(frameCount, c.ran) << c.limit << " " << c.demoFrames;
    }
}

TEST_F(LoopTest, EmptyDemoRunsNoFrame)
{
    EXPECT_EQ(RunDemo({}), 0);
    EXPECT_EQ(frameCount, 0);
    EXPECT_EQ(dev->framesPresented, 0);
}

TEST_F(LoopTest, WarmTitleFramesAllocateNothingEvenWhenTraced)
{
    std::string trace = Temp("alloc_trace.jsonl");
    std::string record = Temp("alloc_record.txt");
    std::string error;
    ASSERT_TRUE(TraceOpen(trace.c_str(), nullptr));
    ASSERT_TRUE(InputRecord(record.c_str(), &error)) << error;
    LoopTimeFrames(0);
    // The keys change from run to run, so the recording writes lines (the title ignores them).
    std::vector<DemoRun> runs;
    for (int i = 0; i < 20; i++)
        runs.push_back({5, i % 2 ? Keys({GAME_WALK_UP, GAME_FIRE}) : Keys({GAME_WALK_LEFT})});
    for (int i = 0; i < 10; i++)
        Frame(i % 2 ? Keys({GAME_WALK_UP, GAME_FIRE}) : 0); // warm: buffers reach their sizes
    InputPlayRuns(runs);
    countAllocations = true;
    allocations = 0;
    RunLoop();
    countAllocations = false;
    EXPECT_EQ(frameCount, 100);
    EXPECT_EQ(allocations, 0);
    TraceClose();
    InputClose();
    std::remove(trace.c_str());
    std::remove(record.c_str());
}

TEST_F(LoopTest, TimedFramesHoldNoMemoryPerFrame)
{
    // A day of play at 60 frames a second is five million frames; a few hundred thousand
    // show whether the timing keeps anything for each (a record a frame was 88 bytes).
    const long kWarm = 20000, kFrames = 320000;
    static long warmKb, endKb;
    warmKb = endKb = -1;
    scenes.current = [] {
        TitleFrame();
        if (frameCount + 1 == kWarm)
            warmKb = AnonymousKb();
        else if (frameCount + 1 == kFrames)
            endKb = AnonymousKb();
    };
    LoopTimeFrames(0);
    EXPECT_EQ(RunDemo({{kFrames, 0}}), 0);
    EXPECT_EQ(frameCount, kFrames);
    if (warmKb < 0)
        GTEST_SKIP() << "no /proc/self/status here";
    // Room for the pages of the timing's counts that a rare slow frame touches first.
    EXPECT_LT(endKb - warmKb, 1024) << "kB more after " << kFrames - kWarm << " timed frames";
}
