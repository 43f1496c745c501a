// options_test.cpp -- the command line
#include <gtest/gtest.h>

#include "shell/options.h"

// Checks how ParseOptions fills an Options from a command line and how it refuses a bad one. The
// tests reach it through Parse, which turns a plain list of arguments into a C-style argv with a
// program name in front. Accepted lines are judged by the fields they leave in the Options,
// refused ones by a false result and a telling part of the message. The last test checks the
// settings that follow from a combination of arguments rather than from one of them.
static bool Parse(std::vector<std::string> args, Options *opt, std::string *error)
{
    // The pointers lead into prog and into args, which is taken by value so that its strings can
    // be handed over as writable char pointers. They are valid only until Parse returns.
    std::vector<char *> argv;
    std::string prog = "quillmoor";
    argv.push_back(prog.data());
    for (std::string &a : args)
        argv.push_back(a.data());
    // The closing null is not counted: two arguments make four entries but a count of 3, as main
    // would get them.
    argv.push_back(nullptr);
    return ParseOptions((int)args.size() + 1, argv.data(), opt, error);
}

TEST(Options, NoArgumentsAsksForTheDisplayMode)
{
    Options opt;
    std::string error;
    ASSERT_TRUE(Parse({}, &opt, &error));
    EXPECT_EQ(opt.display, DISPLAY_ASK);
    EXPECT_FALSE(opt.headless);
    // Since --frames refuses 0, a 0 here can only mean that no limit was given.
    EXPECT_EQ(opt.frames, 0);
    EXPECT_TRUE(opt.playdemo.empty());
}

TEST(Options, GoodArgumentsAreTakenAsGiven)
{
    Options opt;
    std::string error;
    // Values come both as the next argument and after an equals sign, and one file name holds a
    // space.
    ASSERT_TRUE(Parse({"--headless", "--window", "--timedemo", "d.txt", "--frames=30", "--trace",
                       "t.jsonl", "--trace-only", "fadeAlpha,cameraEye", "--screenshot", "5:a.png",
                       "--screenshot=12:b c.png", "--record", "r.txt"},
                      &opt, &error))
        << error;
    EXPECT_TRUE(opt.headless);
    EXPECT_EQ(opt.display, DISPLAY_WINDOW);
    EXPECT_EQ(opt.playdemo, "d.txt");
    // --timedemo puts its file in playdemo too; this flag is what tells it from --playdemo.
    EXPECT_TRUE(opt.timedemo);
    EXPECT_EQ(opt.frames, 30);
    EXPECT_EQ(opt.trace, "t.jsonl");
    EXPECT_EQ(opt.traceOnly, "fadeAlpha,cameraEye");
    // Unlike --trace, --screenshot may be repeated, and the order is kept. This has to be an
    // ASSERT because the lines below index the list.
    ASSERT_EQ(opt.screenshots.size(), 2u);
    EXPECT_EQ(opt.screenshots[0].frame, 5);
    EXPECT_EQ(opt.screenshots[0].path, "a.png");
    EXPECT_EQ(opt.screenshots[1].frame, 12);
    EXPECT_EQ(opt.screenshots[1].path, "b c.png");
    EXPECT_EQ(opt.record, "r.txt");

    // frame and sounds are in every line, so naming them is fine.
    for (const char *only : {"frame", "sounds", "frame,fadeAlpha,sounds"}) {
        ASSERT_TRUE(Parse({"--trace", "t", "--trace-only", only}, &opt, &error)) << only << error;
        EXPECT_EQ(opt.traceOnly, only);
    }

    // opt still holds the earlier parses, so the false timedemo below also shows that a new parse
    // drops old results.
    ASSERT_TRUE(Parse({"--fullscreen", "--playdemo", "d.txt", "--help"}, &opt, &error));
    EXPECT_EQ(opt.display, DISPLAY_FULLSCREEN);
    EXPECT_FALSE(opt.timedemo);
    EXPECT_TRUE(opt.help);
}

TEST(Options, BadArgumentsAreRefusedWithAReason)
{
    // Each row breaks one rule. The twenty-digit frame count is beyond 64 bits, so it must be
    // refused rather than wrapped to some usable number.
    struct Case {
        std::vector<std::string> args;
        const char *reason; // part of the message
    } cases[] = {
        {{"--bogus"}, "unknown argument"},
        {{"window"}, "unknown argument"},
        {{"-w"}, "unknown argument"},
        {{"--frames"}, "needs a value"},
        {{"--frames", "0"}, "positive"},
        {{"--frames", "-3"}, "positive"},
        {{"--frames", "12x"}, "positive"},
        {{"--frames", "99999999999999999999"}, "positive"},
        {{"--frames="}, "needs a value"},
        {{"--window=1"}, "takes no value"},
        {{"--window", "--fullscreen"}, "exclude"},
        {{"--playdemo", "a", "--timedemo", "b"}, "exclude"},
        {{"--trace", "a", "--trace", "b"}, "twice"},
        {{"--trace-only", "fadeAlpha"}, "needs --trace"},
        {{"--trace", "t", "--trace-only", "fadeAlpha,nosuch"}, "nosuch"},
        {{"--trace", "t", "--trace-only", "fadeAlpha,,cameraEye"}, "empty name"},
        {{"--screenshot", "5"}, "N:FILE"},
        {{"--screenshot", "0:a.png"}, "N:FILE"},
        {{"--screenshot", "x:a.png"}, "N:FILE"},
        {{"--screenshot", "3:"}, "N:FILE"},
        {{"--record", "d.txt", "--playdemo", "d.txt"}, "overwrite"},
    };
    for (const Case &c : cases) {
        // Both are new for each row, so a message left by an earlier row cannot satisfy the search
        // below.
        Options opt;
        std::string error;
        std::string joined;
        for (const std::string &a : c.args)
            joined += a + " ";
        EXPECT_FALSE(Parse(c.args, &opt, &error)) << joined;
        EXPECT_NE(error.find(c.reason), std::string::npos) << joined << ": " << error;
    }
}

// Whose game it is decides what is kept and shown: the player's own play keeps the
// settings and pauses when the window loses the focus; demos and --headless show no
// cards unless --overlays asks.
TEST(Options, ThePlayersOwnPlayKeepsSettingsShowsCardsAndPausesByFocus)
{
    // pauseKey is not the same as live: a plain --playdemo clears live but keeps the key, while
    // --timedemo and --headless clear both.
    struct Case {
        std::vector<std::string> args;
        bool live, overlays, pauseKey;
    } cases[] = {
        {{}, true, true, true},
        {{"--window", "--record", "r.demo", "--frames", "9"}, true, true, true},
        {{"--playdemo", "d.demo"}, false, false, true},
        {{"--playdemo", "d.demo", "--overlays"}, false, true, true},
        {{"--timedemo", "d.demo"}, false, false, false},
        {{"--timedemo", "d.demo", "--overlays"}, false, true, false},
        {{"--headless"}, false, false, false},
        {{"--headless", "--playdemo", "d.demo", "--overlays"}, false, true, false},
    };
    for (const Case &c : cases) {
        std::string joined;
        for (const std::string &a : c.args)
            joined += a + " ";
        Options opt;
        std::string error;
        ASSERT_TRUE(Parse(c.args, &opt, &error)) << joined << error;
        EXPECT_EQ(opt.live, c.live) << joined;
        EXPECT_EQ(opt.overlays, c.overlays) << joined;
        EXPECT_EQ(opt.pauseKey, c.pauseKey) << joined;
    }
    // An empty command line gives true for all three, so the parser sets them, not the defaults of
    // Options.
    EXPECT_FALSE(Options().live || Options().overlays || Options().pauseKey)
        << "a game started in a test's own process is nobody's play";
}
