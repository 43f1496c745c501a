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

TEST(Settings, LinesAreReadByNameAndABadOneRefusesTheWholeFile)
{
    struct Case {
        std::string text;
        bool ok;
        const char *why; // part of the reason when refused
        int effects, music;
        long best;
    } cases[] = {
        {"", true, "", 10, 10, 0},
        {"# nothing\n\n   \n", true, "", 10, 10, 0},
        {"effects 3\nmusic 0\nbest_frames 12345\n", true, "", 3, 0, 12345},
        {"effects\t7\r\nmusic   4  \r\n", true, "", 7, 4, 0},       // tabs, spaces, CRLF
        {"  # lead\nfuture_key 99\neffects 2", true, "", 2, 10, 0}, // no last newline
        {"effects 11\n", false, "line 1: \"effects\" must be a whole number from 0 to 10", 0, 0, 0},
        {"effects -1\n", false, "line 1", 0, 0, 0},
        {"effects +3\n", false, "line 1", 0, 0, 0},
        {"music 5\nmusic 6\n", false, "line 2: \"music\" is given twice", 0, 0, 0},
        {"muted 2\n", false, "\"muted\"", 0, 0, 0},
        {"hud yes\n", false, "not \"yes\"", 0, 0, 0},
        {"effects\n", false, "has no value", 0, 0, 0},
        {"effects 5x\n", false, "line 1", 0, 0, 0},
        {"best_frames 99999999999999999999\n", false, "best_frames", 0, 0, 0},
        {"best_frames 100000000\n", false, "best_frames", 0, 0, 0},
        {std::string("effects 5\n\0\x01\x02\n", 14), false, "line 2: not a text file", 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        Settings s;
        s.effects = 99; // left alone when refused
        std::string why;
        ASSERT_EQ(ParseSettings(c.text, &s, &why), c.ok) << why;
        if (!c.ok) {
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
            EXPECT_EQ(s.effects, 99);
            continue;
        }
        EXPECT_EQ(s.effects, c.effects);
        EXPECT_EQ(s.music, c.music);
        EXPECT_EQ(s.bestFrames, c.best);
    }
    // What the game writes it reads back as it was.
    Settings s;
    s.effects = 4;
    s.music = 9;
    s.muted = 1;
    s.hud = 0;
    s.bestFrames = 5465;
    Settings back;
    std::string why;
    ASSERT_TRUE(ParseSettings(FormatSettings(s), &back, &why)) << why;
    EXPECT_EQ(FormatSettings(back), FormatSettings(s));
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
        {"half good", TEXT, "effects 2\nmusic 77\n", "line 2", 10},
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
