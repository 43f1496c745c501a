// hostile_test.cpp -- the game against broken content, outputs that cannot be written or
// would overwrite its files, and being killed: what the player is told, what is left
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/image.h"
#include "game_run.h"
#include "shell/input.h"

namespace {

// A game folder of its own: every content file a link to the built one, so a test can
// break some without touching the rest.
struct GameFolder {
    std::string dir;
    GameFolder()
    {
        std::string name = testing::TempDir() + "qm_folder_XXXXXX";
        EXPECT_NE(mkdtemp(&name[0]), nullptr);
        dir = name;
        for (const char *sub : {"XFile", "Texture", "Sound"}) {
            std::string from = std::string(QM_GAME_DIR) + "/" + sub;
            mkdir((dir + "/" + sub).c_str(), 0755);
            DIR *d = opendir(from.c_str());
            while (dirent *e = d ? readdir(d) : nullptr) {
                if (e->d_name[0] == '.')
                    continue;
                EXPECT_EQ(symlink((from + "/" + e->d_name).c_str(),
                                  (dir + "/" + sub + "/" + e->d_name).c_str()),
                          0);
            }
            if (d)
                closedir(d);
        }
    }
    ~GameFolder() { EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0); }
    std::string operator/(const std::string &f) const { return dir + "/" + f; }
    void Replace(const std::string &f, const std::string &bytes) const
    {
        unlink((*this / f).c_str());
        WriteFile(*this / f, bytes);
    }
};

std::string Built(const std::string &f)
{
    return ReadFile(std::string(QM_GAME_DIR) + "/" + f);
}

// A RIFF/WAVE file of mono 16-bit silence with this many frames.
std::string SilenceWav(uint32_t frames)
{
    std::string w = "RIFF";
    auto u32 = [&w](uint32_t v) {
        for (int i = 0; i < 4; i++)
            w.push_back((char)(v >> (8 * i)));
    };
    u32(36 + frames * 2);
    w += "WAVEfmt ";
    u32(16);
    w += std::string("\x01\x00\x01\x00", 4);
    u32(44100);
    u32(88200);
    w += std::string("\x02\x00\x10\x00", 4);
    w += "data";
    u32(frames * 2);
    return w + std::string((size_t)frames * 2, '\0');
}

} // namespace

TEST(Hostile, EveryBrokenContentFileIsNamedWithItsReasonBeforeTheTitle)
{
    GameFolder g;
    std::string map = Built("XFile/map4-02.x");
    g.Replace("XFile/map4-02.x", map.substr(0, map.size() / 2)); // stage 3, cut short
    unlink((g / "Texture/fade.bmp").c_str());
    ASSERT_EQ(mkfifo((g / "Texture/fade.bmp").c_str(), 0644), 0); // would hang an open
    unlink((g / "Sound/Door1.wav").c_str());
    ASSERT_EQ(mkdir((g / "Sound/Door1.wav").c_str(), 0755), 0);
    Image wide;
    wide.width = 4096;
    wide.height = 4;
    wide.rgba.assign(4096 * 4 * 4, 0x80);
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePng(wide, &png));
    g.Replace("Texture/title.png", std::string(png.begin(), png.end())); // only too large
    g.Replace("Sound/fire.wav", SilenceWav(1100000)); // 24.9 s: too long for an effect
    unlink((g / "XFile/rope.x").c_str());
    g.Replace("Texture/font.txt", "size 512 256\nglyph 0 65 0 0 8 14 0 -13 500\n");
    // A texture an X file names: that mesh draws untextured, with one warning.
    unlink((g / "Texture/door.png").c_str());
    ASSERT_EQ(mkfifo((g / "Texture/door.png").c_str(), 0644), 0);

    std::string trace = Temp("broken_trace.jsonl");
    GameRun r = RunGame("--headless --frames 5 --trace '" + trace + "'", g.dir);
    EXPECT_EQ(r.status, 1) << r.err;
    struct Want {
        const char *file, *reason;
    } want[] = {
        {"XFile/map4-02.x", "found end of file"},
        {"Texture/fade.bmp", "not a regular file (a FIFO)"},
        {"Sound/Door1.wav", "not a regular file (a folder)"},
        {"Texture/title.png", "too large: 4096 x 4 pixels, at most 2048 x 2048"},
        {"Sound/fire.wav", "too long: 24.9 s at 44100 Hz, a positioned sound"},
        {"XFile/rope.x", "cannot open: No such file or directory"},
        {"Texture/font.txt", "line 2: glyph of a face not declared before it"},
    };
    EXPECT_NE(r.err.find("7 files are missing or broken"), std::string::npos) << r.err;
    for (const Want &w : want) {
        size_t at = r.err.find(std::string("\n  ") + w.file + ": ");
        ASSERT_NE(at, std::string::npos) << w.file << "\n" << r.err;
        size_t end = r.err.find('\n', at + 3);
        EXPECT_NE(r.err.substr(at, end - at).find(w.reason), std::string::npos) << r.err;
    }
    EXPECT_NE(r.err.find("warning: texture Texture/door.png: not a regular file (a FIFO)"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("broken PNG header"), std::string::npos) << r.err;
    EXPECT_NE(access(trace.c_str(), F_OK), 0) << "no frame ran, so no trace was left";
}

TEST(Hostile, OutputsThatFailOrWouldOverwriteAFileAreRefusedByName)
{
    std::string demo = Temp("outputs.demo");
    std::string link = Temp("outputs_link.demo");
    WriteFile(demo, "3\n");
    unlink(link.c_str());
    ASSERT_EQ(::link(demo.c_str(), link.c_str()), 0);
    std::string here = "--headless --playdemo '" + demo + "'";
    std::string dir = demo.substr(0, demo.rfind('/'));
    std::string name = demo.substr(demo.rfind('/') + 1);
    struct Case {
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {here + " --trace /dev/full", 1,
         "/dev/full: cannot write the trace: write error: No space left on device"},
        {here + " --record /dev/full", 1, "/dev/full: cannot write the demo: write error"},
        {here + " --trace '" + dir + "/./" + name + "'", 2, "would overwrite " + demo},
        {here + " --record '" + link + "'", 2, "would overwrite " + demo},
        {here + " --trace Texture/title.png", 2, "(the game's content)"},
        {here + " --screenshot 2:XFile/door.x", 2, "would overwrite XFile/door.x"},
        {here + " --trace /tmp/qm_same --record /tmp/../tmp/qm_same", 2, "are the same file"},
    };
    for (const Case &c : cases) {
        GameRun r = RunGame(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
    EXPECT_EQ(ReadFile(demo), "3\n") << "the demo was overwritten";
    EXPECT_EQ(Built("Texture/title.png").substr(1, 3), "PNG");
    for (const std::string &f : {demo, link})
        std::remove(f.c_str());
}

TEST(Hostile, ARecordingOverAnOldDemoReplacesItOnlyOnceComplete)
{
    std::string old = Temp("old.demo");
    WriteFile(old, "7 UP\n");
    std::string empty = Temp("nocontent");
    ASSERT_EQ(mkdir(empty.c_str(), 0755), 0);
    GameRun r = RunGame("--headless --record '" + old + "'", empty);
    EXPECT_EQ(r.status, 1) << r.err; // no content: start-up fails
    EXPECT_EQ(ReadFile(old), "7 UP\n");
    rmdir(empty.c_str());
    r = RunGame("--headless --frames 4 --record '" + old + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadFile(old).find("\n4\n"), std::string::npos) << ReadFile(old);
    std::remove(old.c_str());
}

TEST(Hostile, EachFinishedRunIsWrittenAsItEndsAndAHangUpQuitsNormally)
{
    std::string demo = Temp("runs.demo");
    WriteFile(demo, "30\n1 RETURN\n100000000\n");
    struct Case {
        const char *signal;
        bool normalShutdown; // the recording in place, whole
    } cases[] = {{"KILL", false}, {"HUP", true}};
    for (const Case &c : cases) {
        std::string rec = Temp(std::string("runs_") + c.signal + ".demo");
        // Killed once its third run has begun: the two finished ones are in the file.
        std::string cmd = "cd '" QM_GAME_DIR "' && { '" QM_GAME_BINARY "' --headless --playdemo '" +
                          demo + "' --record '" + rec +
                          "' >/dev/null 2>&1 </dev/null & pid=$!; "
                          "for i in $(seq 300); do grep -qs RETURN '" +
                          rec + "'.*.part && break; sleep 0.1; done; kill -" + c.signal +
                          " $pid; wait $pid; }";
        int raw = std::system(cmd.c_str());
        std::string kept = ReadFile(rec);
        std::string left;
        std::string folder = rec.substr(0, rec.rfind('/') + 1);
        DIR *d = opendir(folder.c_str());
        std::string prefix = rec.substr(rec.rfind('/') + 1) + ".";
        while (dirent *e = d ? readdir(d) : nullptr)
            if (std::string(e->d_name).compare(0, prefix.size(), prefix) == 0)
                left = folder + e->d_name;
        if (d)
            closedir(d);
        std::vector<DemoRun> runs;
        std::string error, text = c.normalShutdown ? kept : ReadFile(left);
        ASSERT_TRUE(ParseDemo(text.data(), text.size(), "rec", &runs, &error)) << error;
        if (c.normalShutdown) {
            EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
            EXPECT_TRUE(left.empty()) << left;
            ASSERT_EQ(runs.size(), 3u) << text;
        } else {
            EXPECT_TRUE(kept.empty());
            ASSERT_GE(runs.size(), 2u) << text;
        }
        EXPECT_EQ(runs[0].count, 30);
        EXPECT_EQ(runs[1].count, 1);
        for (const std::string &f : {rec, left})
            std::remove(f.c_str());
    }
    std::remove(demo.c_str());
}

TEST(Hostile, AKilledGameLeavesNoMessageBoxBehind)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    // No fonts: the message box is SDL's own, which runs in a child process.
    std::string conf = Temp("nofonts.conf");
    WriteFile(conf, "<?xml version=\"1.0\"?><fontconfig></fontconfig>\n");
    std::string empty = Temp("boxdir");
    ASSERT_EQ(mkdir(empty.c_str(), 0755), 0);
    std::string cmd = "cd '" + empty + "' && FONTCONFIG_FILE='" + conf + "' '" + QM_GAME_BINARY +
                      "' --window >/dev/null 2>&1 </dev/null & pid=$!; box=; "
                      "for i in $(seq 100); do box=$(pgrep -P $pid); [ -n \"$box\" ] && break; "
                      "sleep 0.1; done; [ -n \"$box\" ] || exit 3; kill -TERM $pid; wait $pid; "
                      "for i in $(seq 30); do kill -0 $box 2>/dev/null || exit 0; sleep 0.1; "
                      "done; kill -KILL $box; exit 4";
    int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << raw;
    EXPECT_NE(WEXITSTATUS(raw), 3) << "no message box came up";
    EXPECT_EQ(WEXITSTATUS(raw), 0) << "the message box outlived the game";
    rmdir(empty.c_str());
    std::remove(conf.c_str());
}

TEST(Hostile, ALostDisplayLeavesTheRecordingAndTheTraceComplete)
{
    if (std::system("command -v Xvfb >/dev/null") != 0)
        GTEST_SKIP() << "needs Xvfb";
    std::string demo = Temp("lost.demo"), rec = Temp("lost_rec.demo"), trace = Temp("lost.jsonl");
    WriteFile(demo, "30\n100000000 UP\n");
    // An X server of the test's own, stopped once the game plays (the first run is written).
    // Xvfb picks its display number itself and says which: a number picked here could be
    // taken by another test's server meanwhile.
    std::string num = Temp("lost.display");
    std::string cmd = "Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>'" + num +
                      "' >/dev/null 2>&1 & x=$!; for i in $(seq 300); do [ -s '" + num +
                      "' ] && break; sleep 0.1; done; cd '" QM_GAME_DIR "' && DISPLAY=:$(tr -dc "
                      "0-9 <'" +
                      num + "') '" + std::string(QM_GAME_BINARY) + "' --window --playdemo '" +
                      demo + "' --record '" + rec + "' --trace '" + trace +
                      "' --trace-only frame >/dev/null 2>&1 </dev/null & g=$!; "
                      "for i in $(seq 300); do [ -s \"$(ls '" +
                      trace +
                      "'.*.part 2>/dev/null)\" ] && break; sleep 0.1; done; "
                      "kill $x; wait $g";
    std::system(cmd.c_str());
    std::remove(num.c_str());
    std::string text = ReadFile(rec), lines = ReadFile(trace), error;
    std::vector<DemoRun> runs;
    ASSERT_TRUE(ParseDemo(text.data(), text.size(), "rec", &runs, &error)) << error;
    ASSERT_EQ(runs.size(), 2u) << text;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), '\n') << "the trace was cut off";
    // The frame the display was lost in had its keys taken, but ended before its line.
    long traced = (long)std::count(lines.begin(), lines.end(), '\n');
    EXPECT_GE(30 + runs[1].count, traced);
    EXPECT_LE(30 + runs[1].count, traced + 1);
    for (const std::string &f : {demo, rec, trace})
        std::remove(f.c_str());
}
