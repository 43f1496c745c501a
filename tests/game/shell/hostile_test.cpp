// hostile_test.cpp -- the game against broken content, outputs that cannot be written or
// would overwrite its files, and being killed: what the player is told, what is left
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/image.h"
#include "core/printable.h"
#include "game_run.h"
#include "shell/input.h"

// The sanitized build: its allocator keeps freed memory back a while, and its shadow takes
// terabytes of address space, which the memory figures and limits below must allow for.
#if defined(__SANITIZE_ADDRESS__)
#define QM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_ASAN 1
#endif
#endif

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
    // The program's own file, by any name: here a link to it in a game folder of the
    // test's own, so that a game that did write would replace only the link.
    GameFolder g;
    ASSERT_EQ(symlink(QM_GAME_BINARY, (g / "quillmoor").c_str()), 0);
    for (const char *out :
         {"--trace quillmoor", "--record ./quillmoor", "--screenshot 1:quillmoor"}) {
        GameRun r = RunGame(here + " --frames 3 " + out, g.dir);
        EXPECT_EQ(r.status, 2) << out << "\n" << r.err;
        EXPECT_NE(r.err.find("would overwrite the game's own program"), std::string::npos)
            << out << "\n"
            << r.err;
        struct stat st;
        EXPECT_TRUE(lstat((g / "quillmoor").c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << out;
    }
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
    // The frame the display was lost in, if any, had its keys taken but no trace line: the
    // recording leaves it out too.
    long traced = (long)std::count(lines.begin(), lines.end(), '\n');
    EXPECT_EQ(30 + runs[1].count, traced);
    for (const std::string &f : {demo, rec, trace})
        std::remove(f.c_str());
}

// Shell words that start an X server of the test's own in the current folder, as $x, with
// DISPLAY set to it; "kill $x" stops it.
static const std::string kOwnX =
    "Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>display >/dev/null 2>&1 & "
    "x=$!; for i in $(seq 200); do [ -s display ] && break; sleep 0.1; done; "
    "export DISPLAY=:$(cat display); ";
// Answers the error box of the game $g once it shows: Enter.
static const std::string kAnswerErrorBox =
    "b=$(timeout 60 xdotool search --sync --onlyvisible --name '^ERROR$' | head -1); "
    "xdotool windowfocus --sync $b key Return; ";

// A map replaced by garbage while the game runs: the stage start that loads it says so by
// name, and the game ends with status 1, its outputs whole and the player's settings
// kept, without aborting. The trace goes to a pipe the test reads, so the game can run no
// further than the pipe holds past the first line until the map is broken: the
// replacement always comes before the stage start, however loaded the machine.
TEST(Hostile, AMapBrokenWhileTheGameRunsEndsItWithStatusOneAndNothingLost)
{
    bool haveX = std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") == 0;
    struct Case {
        bool window;
    } cases[] = {{false}, {true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window ? "window" : "headless");
        if (c.window && !haveX) {
            std::fprintf(stderr, "skipped the window: needs Xvfb and xdotool\n");
            continue;
        }
        GameFolder g;
        std::string fifo = g / "trace.fifo", err = g / "err.txt", rec = g / "rec.demo";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        WriteFile(g / "start.demo", "300\n1 RETURN\n100000000\n");
        std::string breakMap =
            "{ head -n 1 >/dev/null; rm XFile/map1-00.x; echo garbage >XFile/map1-00.x; "
            "touch broken; cat >/dev/null; } <trace.fifo & ";
        std::string game = "'" QM_GAME_BINARY "' --trace trace.fifo --record rec.demo ";
        std::string cmd = "cd '" + g.dir + "' && export XDG_CONFIG_HOME='" + g.dir +
                          "/cfg' XDG_DATA_HOME='" + g.dir + "/cfg'; ";
        if (!c.window) {
            cmd += game + "--headless --playdemo start.demo 2>err.txt & g=$! ; " + breakMap +
                   "wait $g; echo $? >status";
        } else {
            // The player's own play on an X server of the test's own: Enter starts stage 1
            // and M, a frame or two later, mutes, which is written 90 frames on, after the
            // stage start; the box is answered with Enter.
            cmd += kOwnX + game + "--window 2>err.txt & g=$! ; " + breakMap +
                   "for i in $(seq 300); do [ -e broken ] && break; sleep 0.1; done; "
                   "w=$(xdotool search --sync --onlyvisible --pid $g --name Quillmoor | head -1); "
                   "xdotool windowfocus --sync $w key Return m; " +
                   kAnswerErrorBox + "wait $g; echo $? >status; kill $x";
        }
        std::system(cmd.c_str());
        std::string text = ReadFile(err);
        EXPECT_EQ(ReadFile(g / "status"), "1\n") << text;
        EXPECT_NE(text.find("XFile/map1-00.x: line 1: not an X file"), std::string::npos) << text;
        EXPECT_EQ(text.find("Assertion"), std::string::npos) << text;
        std::string demo = ReadFile(rec), error;
        std::vector<DemoRun> runs;
        ASSERT_TRUE(ParseDemo(demo.data(), demo.size(), "rec", &runs, &error)) << error << demo;
        ASSERT_FALSE(runs.empty());
        if (c.window)
            EXPECT_NE(ReadFile(g / "cfg/quillmoor/settings").find("muted 1\n"), std::string::npos)
                << "the mute was not kept";
        else
            EXPECT_EQ(runs[0].count, 300) << demo;
    }
}

TEST(Hostile, ControlBytesFromOutsideAreShownEscaped)
{
    struct Case {
        std::string text, shown;
    } cases[] = {
        {"plain ASCII, ~!", "plain ASCII, ~!"},
        {"\x1b]0;title\x07\x1b[31m", "\\x1b]0;title\\x07\\x1b[31m"},
        {std::string("a\0b\r\n\t\x7f", 7), "a\\x00b\\x0d\\x0a\\x09\\x7f"},
        {"ドラゴン é", "ドラゴン é"}, // letters of any script pass
        {"\xc2\x9b"
         "2J",
         "\\xc2\\x9b"
         "2J"},                                                // U+009B, a terminal's CSI
        {"\xff\xc3(\xe3\x81", "\\xff\\xc3(\\xe3\\x81"},        // no UTF-8, cut short
        {"\xc0\xaf\xed\xa0\x80", "\\xc0\\xaf\\xed\\xa0\\x80"}, // overlong, surrogate
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Printable(c.text), c.shown) << c.text;
        EXPECT_EQ(Printable(c.shown), c.shown) << "escaped twice";
    }
    // A demo whose first line would retitle and recolour the terminal.
    std::string demo = Temp("escape.demo");
    WriteFile(demo, "\x1b]0;owned\x07\x1b[31m 5\n");
    GameRun r = RunGame("--headless --playdemo '" + demo + "'");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("found \"\\x1b]0;owned\\x07\\x1b[31m\""), std::string::npos) << r.err;
    std::remove(demo.c_str());
}

// The largest resident size of a game run with these arguments, in bytes: measured in a
// child of its own, whose only descendants are that run.
static long PeakOfRun(const std::string &args)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        GameRun r = RunGame(args);
        struct rusage ru = {};
        getrusage(RUSAGE_CHILDREN, &ru);
        long bytes = r.status == 0 ? ru.ru_maxrss * 1024L : -1;
        ssize_t n = write(fds[1], &bytes, sizeof bytes);
        _exit(n == sizeof bytes ? 0 : 1);
    }
    close(fds[1]);
    long bytes = -1;
    if (read(fds[0], &bytes, sizeof bytes) != sizeof bytes)
        bytes = -1;
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return bytes;
}

TEST(Hostile, ADemoAtTheSizeLimitTakesASmallMultipleOfItsSize)
{
    const size_t kLimit = 64u << 20;
    std::string demo = Temp("huge.demo");
#ifdef QM_ASAN
    // Kept back, the buffers a growing list left behind would count as the game's.
    const char *asan = std::getenv("ASAN_OPTIONS");
    std::string before = asan ? asan : "";
    setenv("ASAN_OPTIONS", (before + ":quarantine_size_mb=0").c_str(), 1);
#endif
    long base = PeakOfRun("--headless --frames 2");
    ASSERT_GT(base, 0);
    // Lines that merge into one run, and a run on every line.
    for (const std::string unit : {"1\n", "1 A\n1\n"}) {
        std::string text;
        text.reserve(kLimit);
        while (text.size() + unit.size() <= kLimit)
            text += unit;
        WriteFile(demo, text);
        text = std::string();
        long peak = PeakOfRun("--headless --frames 2 --playdemo '" + demo + "'");
        ASSERT_GT(peak, 0) << unit;
        EXPECT_LT(peak - base, 4 * (long)kLimit)
            << unit << ": " << (peak - base) / (1 << 20) << " MB for a 64 MB demo";
    }
    std::remove(demo.c_str());
#ifdef QM_ASAN
    if (asan)
        setenv("ASAN_OPTIONS", before.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
#endif
}

// Only the meshes and the maps stop the game: without a sound, a picture or the letters
// it plays on, silent or undrawn, after one message that names each broken file once.
TEST(Hostile, ABrokenSoundOrPictureIsNamedOnceAndTheGamePlaysOnWithoutIt)
{
    GameFolder g;
    std::string jump = Built("Sound/jump01.wav");
    g.Replace("Sound/jump01.wav", jump.substr(0, 30)); // cut short in its header
    g.Replace("Texture/title.png", "");
    std::string walk = SilenceWav(100);
    walk.replace(24, 4, "\xff\xff\xff\xff"); // 4,294,967,295 samples a second
    g.Replace("Sound/Walk1.wav", walk);
    unlink((g / "Texture/fire.bmp").c_str());
    g.Replace("Texture/font.txt", "size 512 256\nglyph 0 65 0 0 8 14 0 -13 500\n");
    std::string trace = g / "soft.jsonl";
    // Far enough into the full game to walk, breathe fire and jump in stage 1.
    GameRun r = RunGame("--headless --frames 1500 --playdemo '" QM_SOURCE_DIR
                        "/demos/full-game.demo' --trace-only frame --trace '" +
                            trace + "'",
                        g.dir);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string lines = ReadFile(trace);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1500);
    EXPECT_NE(r.err.find("Some of the game's content cannot be used: 5 files are missing"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("plays on without them"), std::string::npos) << r.err;
    struct Want {
        const char *file, *reason;
    } want[] = {
        {"Sound/jump01.wav", ""},
        {"Texture/title.png", ""},
        {"Sound/Walk1.wav", "sample rate 4294967295 Hz (the game plays 8000 to 192000 Hz)"},
        {"Texture/fire.bmp", "cannot open"},
        {"Texture/font.txt", "line 2"},
    };
    for (const Want &w : want) {
        size_t at = r.err.find(std::string("\n  ") + w.file + ": ");
        ASSERT_NE(at, std::string::npos) << w.file << "\n" << r.err;
        EXPECT_NE(r.err.substr(at, r.err.find('\n', at + 3) - at).find(w.reason), std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find(w.file, at + 3 + std::strlen(w.file)), std::string::npos)
            << w.file << " said twice:\n"
            << r.err;
    }
}

TEST(Hostile, RunningOutOfFileHandlesIsSaidAsSuch)
{
    // The trace and the recording hold the last two handles of five when the content is read.
    std::string trace = Temp("handles.jsonl"), rec = Temp("handles.demo"),
                err = Temp("handles.txt"), supp = Temp("handles.supp");
    // The undefined-behaviour sanitizer probes memory through a pipe when it checks an
    // object's dynamic type; with no file handle left that probe fails and it reports a
    // type fault that is not there. Its type check is left out of this run alone.
    WriteFile(supp, "vptr_check:*\n");
    const char *ubsan = std::getenv("UBSAN_OPTIONS");
    std::string ubsanOptions =
        std::string(ubsan && *ubsan ? ubsan + std::string(":") : "") + "suppressions=" + supp;
    // Only the standard three open besides them, whatever this test was handed.
    std::string cmd = "cd '" QM_GAME_DIR "' && ( exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; "
                      "ulimit -n 5 && UBSAN_OPTIONS='" +
                      ubsanOptions + "' exec '" QM_GAME_BINARY "' --headless --frames 3 --trace '" +
                      trace + "' --record '" + rec + "' ) 2>'" + err + "' </dev/null";
    int raw = std::system(cmd.c_str());
    std::string text = ReadFile(err);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << raw << text;
    EXPECT_NE(text.find("ran out of file handles"), std::string::npos) << text;
    EXPECT_EQ(text.find("missing or broken"), std::string::npos) << text;
    for (const std::string &f : {trace, rec, err, supp})
        std::remove(f.c_str());
}

// Without a usable OpenGL the game says so in its own words, not with Xlib's report of a
// failed X request, and ends with status 1 once its box is answered.
TEST(Hostile, NoUsableOpenGLIsSaidInTheGamesOwnWords)
{
    if (std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "needs Xvfb and xdotool";
    std::vector<const char *> limits = {"export LIBGL_DRIVERS_PATH=/nonexistent"};
#ifndef QM_ASAN // the sanitizer's shadow alone needs more address space than this leaves
    limits.push_back("ulimit -v 300000");
#endif
    for (const char *limit : limits) {
        char dir[] = "/tmp/qm_nogl_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        std::string d = dir;
        std::string cmd = "cd '" + d + "' || exit; " + kOwnX + "( cd '" QM_GAME_DIR "' && " +
                          limit + " && exec '" QM_GAME_BINARY "' --window --frames 3 ) 2>'" + d +
                          "/err.txt' </dev/null & g=$!; " + kAnswerErrorBox +
                          "wait $g; echo $? >status; kill $x";
        std::system(cmd.c_str());
        std::string err = ReadFile(d + "/err.txt");
        EXPECT_EQ(ReadFile(d + "/status"), "1\n") << limit << "\n" << err;
        EXPECT_NE(err.find("OpenGL 3.3 could not be started"), std::string::npos) << limit << err;
        EXPECT_EQ(err.find("X Error of failed request"), std::string::npos) << limit << err;
        std::system(("rm -rf '" + d + "'").c_str());
    }
}
