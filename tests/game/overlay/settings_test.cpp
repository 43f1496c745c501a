// settings_test.cpp -- the settings file: its lines, a store that is missing or broken, the
// atomic write
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "overlay/settings.h"
#include "platform/system.h"
#include "tests/test_files.h"

namespace {

TEST(Settings, LinesAreReadByNameAndABadOneIsLeftOutAlone)
{
    struct Case {
        std::string text;
        const char *problem; // part of the one reason given; empty: none
        int effects, music;
        long best;
        int ghost = GHOST_ON;
    } cases[] = {
        {"", "", 10, 10, 0},
        {"# nothing\n\n   \n", "", 10, 10, 0},
        {"effects 3\nmusic 0\nbest_frames 12345\n", "", 3, 0, 12345},
        {"effects\t7\r\nmusic   4  \r\n", "", 7, 4, 0},       // tabs, spaces, CRLF
        {"  # lead\nfuture_key 99\neffects 2", "", 2, 10, 0}, // no last newline
        {"effects 11\nbest_frames 60\n", "line 1: \"effects\" must be a whole number from 0 to 10",
         10, 10, 60},
        {"music 1\neffects -1\n", "line 2", 10, 1, 0},
        {"effects +3\nmusic 2\n", "line 1", 10, 2, 0},
        {"music 5\nmusic 6\n", "line 2: \"music\" is given twice", 10, 5, 0},
        {"muted 2\neffects 4\n", "\"muted\"", 4, 10, 0},
        {"hud yes\n", "not \"yes\"", 10, 10, 0},
        {"effects\n", "has no value", 10, 10, 0},
        {"effects 5x\nbest_frames 7\n", "line 1", 10, 10, 7},
        {"best_frames 99999999999999999999\n", "best_frames", 10, 10, 0},
        {"best_frames 100000000\nmusic 3\n", "best_frames", 10, 3, 0},
        {std::string("effects 5\n\0\x01\x02\nbest_frames 9\n", 28), "line 2: not a text file", 5,
         10, 9},
        {"ghost after\nmusic 4\n", "", 10, 4, 0, GHOST_AFTER},
        {"ghost 0\n", "\"ghost\" must be off, on or after, not \"0\"", 10, 10, 0, GHOST_ON},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        Settings s;
        std::vector<std::string> problems;
        ParseSettings(c.text, &s, &problems);
        if (*c.problem) {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
        } else {
            EXPECT_TRUE(problems.empty()) << problems[0];
        }
        EXPECT_EQ(s.effects, c.effects);
        EXPECT_EQ(s.music, c.music);
        EXPECT_EQ(s.bestFrames, c.best);
        EXPECT_EQ(s.ghost, c.ghost);
    }
    // What the game writes it reads back as it was, a newer game's lines with it.
    Settings s;
    s.effects = 4;
    s.music = 9;
    s.muted = 1;
    s.hud = 0;
    s.ghost = GHOST_OFF;
    s.bestFrames = 5465;
    Settings back;
    std::vector<std::string> problems;
    std::string others;
    ParseSettings(FormatSettings(s, "future_setting 1\n"), &back, &problems, &others);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(others, "future_setting 1\n");
    EXPECT_EQ(FormatSettings(back, others), FormatSettings(s, "future_setting 1\n"));
}

// Two copies of the game, one file: each setting is the player's where they changed it
// in this copy, the file's where they did not; the best time is the better one.
TEST(Settings, MergingKeepsWhatEachCopyChangedAndTheBetterBestTime)
{
    struct Values {
        int effects, music;
        long best;
    };
    struct Case {
        const char *what;
        Values base, mine, stored, want;
    } cases[] = {
        {"nothing changed anywhere", {5, 5, 100}, {5, 5, 100}, {5, 5, 100}, {5, 5, 100}},
        {"only mine changed", {5, 5, 100}, {2, 5, 100}, {5, 5, 100}, {2, 5, 100}},
        {"only the other copy changed", {5, 5, 100}, {5, 5, 100}, {8, 1, 90}, {8, 1, 90}},
        {"each changed another", {5, 5, 0}, {2, 5, 0}, {5, 7, 0}, {2, 7, 0}},
        {"both changed the same: mine", {5, 5, 0}, {2, 5, 0}, {9, 5, 0}, {2, 5, 0}},
        {"my best time is better", {5, 5, 100}, {5, 5, 80}, {5, 5, 90}, {5, 5, 80}},
        {"the other's best is better", {5, 5, 100}, {3, 5, 95}, {5, 5, 60}, {3, 5, 60}},
        {"the other has none yet", {5, 5, 0}, {5, 5, 70}, {5, 5, 0}, {5, 5, 70}},
        {"I have none yet", {5, 5, 0}, {5, 5, 0}, {5, 5, 70}, {5, 5, 70}},
    };
    auto make = [](const Values &v) {
        Settings s;
        s.effects = v.effects;
        s.music = v.music;
        s.bestFrames = v.best;
        return s;
    };
    for (const Case &c : cases) {
        Settings got = MergeSettings(make(c.base), make(c.mine), make(c.stored));
        EXPECT_EQ(got.effects, c.want.effects) << c.what;
        EXPECT_EQ(got.music, c.want.music) << c.what;
        EXPECT_EQ(got.bestFrames, c.want.best) << c.what;
    }
}

// A fresh XDG_CONFIG_HOME for each case, under the test's temporary folder.
struct Store : ::testing::Test {
    std::string home, dir, file;
    std::string oldXdg;
    bool hadXdg = false;

    void SetUp() override
    {
        if (const char *x = std::getenv("XDG_CONFIG_HOME")) {
            hadXdg = true;
            oldXdg = x;
        }
        std::string tmpl = testing::TempDir() + "qm_settings_XXXXXX";
        ASSERT_NE(mkdtemp(&tmpl[0]), nullptr);
        home = tmpl;
        dir = home + "/quillmoor";
        file = dir + "/settings";
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    }
    void TearDown() override
    {
        chmod(file.c_str(), 0600);
        std::system(("rm -rf '" + home + "'").c_str());
        if (hadXdg)
            setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    void Write(const std::string &text)
    {
        mkdir(dir.c_str(), 0700);
        WriteFile(file, text);
    }
    std::string Stderr(void (*fn)())
    {
        ::testing::internal::CaptureStderr();
        fn();
        return ::testing::internal::GetCapturedStderr();
    }
};

TEST_F(Store, AMissingUnreadableOrBrokenFileIsIgnoredWithOneWarning)
{
    enum Kind { NOTHING, TEXT, FOLDER, FIFO, LOCKED };
    struct Case {
        const char *name;
        Kind kind;
        std::string text;
        const char *warning; // empty: none expected
        int effects;         // after loading
    } cases[] = {
        {"missing", NOTHING, "", "", 10},
        {"good", TEXT, "effects 3\n", "", 3},
        {"empty", TEXT, "", "", 10},
        {"corrupt", TEXT, "effects loud\n", "line 1", 10},
        {"half good", TEXT, "effects 2\nmusic 77\n", "line 2: \"music\"", 2},
        {"too large", TEXT, std::string(kSettingsMaxBytes + 1, '#'), "too large", 10},
        {"a folder", FOLDER, "", "not a regular file", 10},
        {"a pipe", FIFO, "", "not a regular file", 10},
        {"unreadable", LOCKED, "effects 3\n", "cannot open it", 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::system(("rm -rf '" + dir + "'").c_str());
        if (c.kind == LOCKED && geteuid() == 0)
            continue; // the superuser reads it anyway
        if (c.kind == TEXT || c.kind == LOCKED)
            Write(c.text);
        if (c.kind == LOCKED)
            chmod(file.c_str(), 0);
        if (c.kind == FOLDER || c.kind == FIFO)
            mkdir(dir.c_str(), 0700);
        if (c.kind == FOLDER)
            mkdir(file.c_str(), 0700);
        if (c.kind == FIFO) {
            ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
        }
        settings.effects = 5; // a missing or bad file leaves the defaults, not what was there
        std::string err = Stderr(SettingsLoad);
        if (*c.warning) {
            EXPECT_NE(err.find(c.warning), std::string::npos) << err;
            EXPECT_NE(err.find(file), std::string::npos) << err;
            EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
        } else {
            EXPECT_EQ(err, "");
        }
        EXPECT_EQ(settings.effects, c.effects);
    }
}

TEST_F(Store, ChangesAreWrittenWholeBesideThenRenamedAndAFailureSaysWhy)
{
    settings = Settings();
    SettingsLoad(); // nothing there yet: the defaults
    settings.music = 3;
    SettingsChanged();
    SettingsSave();
    std::string text, why;
    ASSERT_EQ(ReadSettingsText(&text, &why), SETTINGS_READ) << why;
    EXPECT_EQ(text, FormatSettings(settings));
    struct stat st;
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the folder is the player's own";
    // Nothing but the file is left in the folder.
    std::system(("ls -A '" + dir + "' > '" + home + "/ls.txt'").c_str());
    FILE *f = std::fopen((home + "/ls.txt").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char names[256] = "";
    size_t n = std::fread(names, 1, sizeof names - 1, f);
    std::fclose(f);
    EXPECT_EQ(std::string(names, n), "settings\n");

    // Unchanged: not written again.
    ASSERT_EQ(chmod(file.c_str(), 0400), 0);
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    SettingsSave();
    struct stat again;
    ASSERT_EQ(stat(file.c_str(), &again), 0);
    EXPECT_EQ(again.st_ino, st.st_ino);

    // Where a folder stands in the file's place nothing is written: the reason is given,
    // no temporary file stays, and a second failure in the run says nothing more.
    std::system(("rm -f '" + file + "'").c_str());
    ASSERT_EQ(mkdir(file.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((file + "/keep").c_str(), 0700), 0);
    EXPECT_FALSE(WriteSettingsText("effects 1\n", &why));
    EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;
    settings.music = 2;
    SettingsChanged();
    std::string err = Stderr(SettingsSave);
    EXPECT_NE(err.find("cannot keep the settings"), std::string::npos) << err;
    settings.music = 1;
    SettingsChanged();
    EXPECT_EQ(Stderr(SettingsSave), "");
    std::system(("ls -A '" + dir + "' > '" + home + "/ls.txt'").c_str());
    f = std::fopen((home + "/ls.txt").c_str(), "r");
    ASSERT_NE(f, nullptr);
    n = std::fread(names, 1, sizeof names - 1, f);
    std::fclose(f);
    EXPECT_EQ(std::string(names, n), "settings\n");
}

// The kept runs: under the XDG data home, written whole the same way.
TEST_F(Store, KeptFilesLiveInTheDataFolderAndAreWrittenWhole)
{
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char *xdgWas = std::getenv("XDG_DATA_HOME");
    std::string oldXdgData = xdgWas ? xdgWas : "";
    struct Case {
        const char *xdg; // null: unset
        bool home;
        std::string folder; // empty: none
    } cases[] = {
        {"/data", true, home + "/data/quillmoor"},
        {"relative/data", true, home + "/.local/share/quillmoor"}, // ignored, as XDG says
        {nullptr, true, home + "/.local/share/quillmoor"},
        {nullptr, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        if (c.xdg)
            setenv("XDG_DATA_HOME", (c.xdg[0] == '/' ? home + c.xdg : c.xdg).c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        if (c.home)
            setenv("HOME", home.c_str(), 1);
        else
            unsetenv("HOME");
        std::vector<uint8_t> bytes = {'q', 0, 0xff, '\n'}, back;
        std::string why;
        EXPECT_EQ(KeptFileLocation("best.demo"), c.folder.empty() ? "" : c.folder + "/best.demo");
        EXPECT_EQ(ReadKeptFile("best.demo", 100, &back, &why), SETTINGS_NONE);
        EXPECT_EQ(WriteKeptFile("best.demo", bytes.data(), bytes.size(), &why), !c.folder.empty())
            << why;
        if (c.folder.empty())
            continue;
        EXPECT_EQ(ReadKeptFile("best.demo", 100, &back, &why), SETTINGS_READ) << why;
        EXPECT_EQ(back, bytes);
        EXPECT_EQ(ReadKeptFile("best.demo", 3, &back, &why), SETTINGS_FAILED);
        EXPECT_NE(why.find("too large"), std::string::npos) << why;
        // A part a game no longer running left goes with the next write of its file only.
        long pidMax = std::atol(ReadFile("/proc/sys/kernel/pid_max").c_str());
        std::string gone = c.folder + "/best.demo." + std::to_string(pidMax + 1) + ".part";
        std::string ghostPart = c.folder + "/best.ghost." + std::to_string(pidMax + 1) + ".part";
        WriteFile(gone, "1\n");
        WriteFile(ghostPart, "1\n");
        ASSERT_TRUE(WriteKeptFile("best.demo", bytes.data(), bytes.size(), &why)) << why;
        EXPECT_NE(access(gone.c_str(), F_OK), 0);
        EXPECT_EQ(access(ghostPart.c_str(), F_OK), 0);
        std::system(("rm -rf '" + c.folder + "'").c_str());
    }
    setenv("HOME", oldHome.c_str(), 1);
    if (xdgWas)
        setenv("XDG_DATA_HOME", oldXdgData.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST_F(Store, NoUsableHomeMeansNoSettingsAndNoWrite)
{
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_CONFIG_HOME", "relative/path", 1); // ignored, as the XDG rules say
    setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(SettingsLocation(), home + "/.config/quillmoor/settings");
    unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    std::string text, why;
    EXPECT_EQ(SettingsLocation(), "");
    EXPECT_EQ(ReadSettingsText(&text, &why), SETTINGS_NONE);
    EXPECT_FALSE(WriteSettingsText("effects 1\n", &why));
    EXPECT_FALSE(why.empty());
    setenv("HOME", oldHome.c_str(), 1);
}

} // namespace

namespace {

// The other copy of the game, as this one sees it: it writes the file whole meanwhile.
TEST_F(Store, TwoCopiesOfTheGameKeepEachOthersChanges)
{
    Write("effects 6\nmusic 6\nbest_frames 5000\nfuture_setting 1\n");
    SettingsLoad();
    // The other copy sets a better best time and turns its music down.
    std::string why;
    ASSERT_TRUE(
        WriteSettingsText("effects 6\nmusic 2\nbest_frames 4000\nfuture_setting 1\n", &why));
    // This one's player turns the effects down, and finishes in a slower time.
    settings.effects = 3;
    settings.bestFrames = 4500;
    SettingsChanged();
    SettingsSave();
    Settings s;
    std::vector<std::string> problems;
    std::string others;
    ParseSettings(ReadFile(file), &s, &problems, &others);
    EXPECT_EQ(s.effects, 3);
    EXPECT_EQ(s.music, 2) << "the other copy's music went";
    EXPECT_EQ(s.bestFrames, 4000) << "the better best time was undone";
    EXPECT_EQ(others, "future_setting 1\n") << "a newer game's setting was dropped";
    // Later the other copy turns the effects up; this one saves its mute: the effects the
    // player here set once are no change of this save.
    ASSERT_TRUE(WriteSettingsText("effects 9\nmusic 2\nbest_frames 4000\n", &why));
    settings.muted = 1;
    SettingsChanged();
    SettingsSave();
    ParseSettings(ReadFile(file), &s, &problems, &others);
    EXPECT_EQ(s.effects, 9);
    EXPECT_EQ(s.muted, 1);
    EXPECT_TRUE(problems.empty());
}

TEST_F(Store, ASaveRemovesThePartsThatGamesNoLongerRunningLeft)
{
    mkdir(dir.c_str(), 0700);
    long pidMax = std::atol(ReadFile("/proc/sys/kernel/pid_max").c_str());
    ASSERT_GT(pidMax, 0);
    // No process has a number past the largest: that game is gone. The parent of this
    // test runs, and may still be writing.
    std::string gone = dir + "/settings." + std::to_string(pidMax + 1) + ".part";
    std::string goneToo = dir + "/settings." + std::to_string(pidMax + 2) + "-3.part";
    std::string running = dir + "/settings." + std::to_string((long)getppid()) + ".part";
    std::string other = dir + "/notes." + std::to_string(pidMax + 1) + ".part";
    for (const std::string &f : {gone, goneToo, running, other})
        WriteFile(f, "effects 1\n");
    SettingsLoad();
    settings.music = 4;
    SettingsChanged();
    SettingsSave();
    EXPECT_NE(access(gone.c_str(), F_OK), 0);
    EXPECT_NE(access(goneToo.c_str(), F_OK), 0);
    EXPECT_EQ(access(running.c_str(), F_OK), 0);
    EXPECT_EQ(access(other.c_str(), F_OK), 0) << "only the settings' own parts go";
    EXPECT_NE(ReadFile(file).find("music 4\n"), std::string::npos);
}

} // namespace
