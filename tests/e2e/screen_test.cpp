// screen_test.cpp -- full screen, its keys and the start-up question, on X servers of their own
//
// Each test starts an Xvfb of its own whose screen can be read from a file (-fbdir), with or
// without a window manager (openbox), runs the game there and drives it with real key events
// (xdotool). What the player would see is read from that screen: the whole 4:3 picture,
// letterboxed, over the whole screen in full screen; a 640 x 480 window otherwise. The
// start-up question is answered with keys and the mouse.
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "assets/texture.h"
#include "platform/gfx.h"
#include "tests/temp_folder.h"

namespace {

const int kScreenW = 1280, kScreenH = 1024;
// How long to wait for what a player would see at once: a loaded machine can take long.
const double kWait = 30;

bool HaveCommand(const char *name)
{
    std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

std::string Output(const std::string &cmd)
{
    std::string out;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

pid_t Spawn(const std::vector<std::string> &args, const std::string &display, const char *cwd,
            const std::string &log, int keepFd = -1)
{
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    std::vector<char *> argv;
    std::vector<std::string> copy = args;
    for (std::string &a : copy)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    if (!display.empty())
        setenv("DISPLAY", display.c_str(), 1);
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0 || (cwd && chdir(cwd) != 0))
        _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    for (int fd = 3; fd < 256; fd++)
        if (fd != keepFd)
            close(fd);
    execvp(argv[0], argv.data());
    _exit(127);
}

// Asks the process to end and waits for it; the game writes its trace out as it ends,
// which takes a while on a loaded machine, so the kill comes only after 15 seconds.
void Stop(pid_t &pid)
{
    if (pid <= 0)
        return;
    // The game quits through its shutdown, which puts its trace in place; a slow machine
    // (the sanitized build) needs seconds for it.
    kill(pid, SIGTERM);
    int st;
    for (int i = 0; i < 750 && waitpid(pid, &st, WNOHANG) == 0; i++)
        usleep(20000);
    if (waitpid(pid, &st, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
    }
    pid = -1;
}

struct Screen {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // 3 bytes a pixel, rows from the top
    const uint8_t *At(int x, int y) const { return &rgb[((size_t)y * width + x) * 3]; }
};

uint32_t Be32(const uint8_t *p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

// The XWD file Xvfb keeps of its screen: a big-endian header, a colour map, then the pixels.
bool ReadScreen(const std::string &path, Screen *s, std::string *why)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *why = "no screen file " + path;
        return false;
    }
    std::vector<uint8_t> d;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        d.insert(d.end(), buf, buf + n);
    std::fclose(f);
    if (d.size() < 100) {
        *why = "the screen file is too short";
        return false;
    }
    uint32_t headerSize = Be32(&d[0]), width = Be32(&d[16]), height = Be32(&d[20]);
    uint32_t byteOrder = Be32(&d[28]), bitsPerPixel = Be32(&d[44]), bytesPerLine = Be32(&d[48]);
    uint32_t colours = Be32(&d[76]);
    size_t at = headerSize + (size_t)colours * 12;
    if (bitsPerPixel != 32 || byteOrder != 0 || width > 8192 || height > 8192 ||
        at + (size_t)bytesPerLine * height > d.size()) {
        *why = "an XWD screen of a kind this test does not read";
        return false;
    }
    s->width = (int)width;
    s->height = (int)height;
    s->rgb.resize((size_t)width * height * 3);
    for (uint32_t y = 0; y < height; y++)
        for (uint32_t x = 0; x < width; x++) {
            const uint8_t *p = &d[at + (size_t)y * bytesPerLine + x * 4]; // B G R X
            uint8_t *q = &s->rgb[((size_t)y * width + x) * 3];
            q[0] = p[2], q[1] = p[1], q[2] = p[0];
        }
    return true;
}

// Region means of a 4:3 area on an 8 x 6 grid.
struct Grid {
    double rgb[6][8][3];
};

Grid GridOfScreen(const Screen &s, int x0, int y0, int w, int h)
{
    Grid g = {};
    for (int gy = 0; gy < 6; gy++)
        for (int gx = 0; gx < 8; gx++) {
            double sum[3] = {0, 0, 0};
            int n = 0;
            for (int y = y0 + gy * h / 6; y < y0 + (gy + 1) * h / 6; y += 2)
                for (int x = x0 + gx * w / 8; x < x0 + (gx + 1) * w / 8; x += 2, n++)
                    for (int c = 0; c < 3; c++)
                        sum[c] += s.At(x, y)[c];
            for (int c = 0; c < 3; c++)
                g.rgb[gy][gx][c] = sum[c] / n;
        }
    return g;
}

Grid GridOfImage(const Image &img) // its top-left 640 x 480
{
    Grid g = {};
    for (int gy = 0; gy < 6; gy++)
        for (int gx = 0; gx < 8; gx++) {
            double sum[3] = {0, 0, 0};
            for (int y = gy * 80; y < gy * 80 + 80; y++)
                for (int x = gx * 80; x < gx * 80 + 80; x++)
                    for (int c = 0; c < 3; c++)
                        sum[c] += img.rgba[((size_t)y * img.width + x) * 4 + c];
            for (int c = 0; c < 3; c++)
                g.rgb[gy][gx][c] = sum[c] / 6400;
        }
    return g;
}

// Mean absolute difference, leaving out grid row 4 where the prompt blinks.
double GridDiff(const Grid &a, const Grid &b)
{
    double s = 0;
    int n = 0;
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 8; x++)
            for (int c = 0; c < 3 && y != 4; c++, n++)
                s += std::fabs(a.rgb[y][x][c] - b.rgb[y][x][c]);
    return s / n;
}

double MeanOf(const Screen &s, int x0, int y0, int x1, int y1)
{
    double sum = 0;
    long n = 0;
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2, n++)
            sum += s.At(x, y)[0] + s.At(x, y)[1] + s.At(x, y)[2];
    return n ? sum / n / 3 : 0;
}

struct ScreenGame : ::testing::Test {
    TempFolder scratch{"qm_screen_"}; // QM_KEEP_TEST_FILES=1 keeps the screen and the logs
    std::string dir, display, screenFile, log;
    pid_t xvfb = -1, wm = -1, game = -1;
    int status = -1;
    Grid title;

    void SetUp() override
    {
        for (const char *tool : {"Xvfb", "xdotool", "xprop"})
            if (!HaveCommand(tool))
                GTEST_SKIP() << tool << " is not installed";
        if (access(QM_GAME_DIR "/Texture/title.png", R_OK) != 0)
            GTEST_SKIP() << "the game's content is not built yet";
        Image img;
        std::string why;
        ASSERT_TRUE(LoadImageFile(QM_GAME_DIR "/Texture/title.png", &img, &why)) << why;
        title = GridOfImage(img);
        dir = scratch.path;
        ASSERT_FALSE(dir.empty());
        log = dir + "/log.txt";
        screenFile = dir + "/Xvfb_screen0";
    }

    void TearDown() override
    {
        Stop(game);
        Stop(wm);
        Stop(xvfb);
    }

    // An X server of our own; Xvfb picks a free display number and tells it. Without a
    // window manager the test's own short-lived clients are at times the only ones, and
    // an X server resets when its last client leaves: a game connecting just then would
    // find no display, so this one never resets.
    void StartX(bool withWm)
    {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        xvfb = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                      std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24",
                      "-nolisten", "tcp", "-noreset", "-fbdir", dir},
                     "", nullptr, log, fds[1]);
        close(fds[1]);
        // The number and its line feed come in two writes; a reader gone after the first
        // makes the second fail and the server stop.
        std::string num;
        struct pollfd p = {fds[0], POLLIN, 0};
        char c;
        while (num.find('\n') == std::string::npos && poll(&p, 1, 20000) == 1 &&
               read(fds[0], &c, 1) == 1)
            num += c;
        close(fds[0]);
        ASSERT_TRUE(num.size() > 1 && num[0] >= '0' && num[0] <= '9')
            << "Xvfb did not start: " << Log();
        display = ":" + std::to_string(std::atoi(num.c_str()));
        if (!withWm)
            return;
        // Openbox names itself on the root window early in its start, long before it
        // handles a window's request to be shown; SDL waits for its window to be shown, so
        // a game started then waits on openbox. Openbox runs its --startup command once it
        // manages windows: that file is the sign to wait for.
        std::string ready = dir + "/wm-running";
        wm = Spawn({"openbox", "--sm-disable", "--startup", "touch '" + ready + "'"}, display,
                   nullptr, log);
        for (int i = 0; i < 20 * kWait; i++, usleep(50000)) {
            if (access(ready.c_str(), F_OK) == 0)
                return;
            int st;
            if (waitpid(wm, &st, WNOHANG) == wm) {
                wm = -1;
                break;
            }
        }
        FAIL() << "openbox did not start: " << Log();
    }

    std::string X(const std::string &cmd) const
    {
        return "DISPLAY=" + display + " timeout 20 " + cmd + " 2>/dev/null";
    }

    std::string Log() const
    {
        std::string text = Output("cat '" + log + "'");
        return text.size() > 3000 ? text.substr(text.size() - 3000) : text;
    }

    void StartGame(const std::vector<std::string> &options)
    {
        std::vector<std::string> args = {QM_GAME_BINARY};
        args.insert(args.end(), options.begin(), options.end());
        game = Spawn(args, display, QM_GAME_DIR, log);
        ASSERT_GT(game, 0);
    }

    bool Running()
    {
        if (status != -1 || game <= 0)
            return false;
        int st;
        if (waitpid(game, &st, WNOHANG) == game) {
            status = st;
            game = -1;
            return false;
        }
        return true;
    }

    // The game's window captioned `name` (a regular expression), once it is shown. A
    // search can fail while windows come and go, so it is tried again.
    std::string FindWindow(const char *name, double seconds = 2 * kWait)
    {
        for (double t = 0; t < seconds && Running(); t += 0.1, usleep(100000)) {
            std::string out = Output(X("xdotool search --all --onlyvisible --pid " +
                                       std::to_string(game) + " --name '" + name + "'"));
            std::string id = out.substr(0, out.find_first_not_of("0123456789"));
            if (!id.empty())
                return id;
        }
        return "";
    }

    // The game's shown window with this caption. xdotool matches names as bytes in the C
    // locale, so each shown window's name is read with xprop, which writes it out as it is
    // in a UTF-8 locale.
    std::string FindCaptioned(const std::string &caption, double seconds = 2 * kWait)
    {
        for (double t = 0; t < seconds && Running(); t += 0.1, usleep(100000)) {
            std::string ids = Output(X("xdotool search --all --onlyvisible --pid " +
                                       std::to_string(game) + " --name ."));
            for (size_t at = 0; at < ids.size();) {
                size_t end = ids.find('\n', at);
                std::string id = ids.substr(at, end - at);
                at = end == std::string::npos ? ids.size() : end + 1;
                if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos)
                    continue;
                std::string name =
                    Output(X("env LC_ALL=C.UTF-8 xprop -id " + id + " _NET_WM_NAME"));
                if (name.find("\"" + caption + "\"") != std::string::npos)
                    return id;
            }
        }
        return "";
    }

    // Real key events go to the window with the focus; focusing can fail while a window
    // manager is still taking the window on, so that is tried again.
    bool Keys(const std::string &window, const std::string &keys)
    {
        std::string cmd = X("xdotool windowfocus --sync " + window + " " + keys);
        for (int attempt = 0; attempt < 10; attempt++, usleep(100000))
            if (std::system(cmd.c_str()) == 0)
                return true;
        return false;
    }

    // Width and height of a window as X has it.
    bool Geometry(const std::string &window, int *w, int *h)
    {
        std::string out = Output(X("xdotool getwindowgeometry " + window));
        size_t at = out.find("Geometry: ");
        return at != std::string::npos &&
               std::sscanf(out.c_str() + at, "Geometry: %dx%d", w, h) == 2;
    }

    // Waits until the screen shows the title's whole picture scaled into the screen with
    // black bars above and below: full screen. Returns how far the picture was from it.
    double WaitFullScreenTitle(double seconds)
    {
        // 1280 x 1024 takes a 1280 x 960 picture, 32 rows of bars above and below.
        const int pw = kScreenW, ph = kScreenW * 3 / 4, top = (kScreenH - ph) / 2;
        double diff = 1e9;
        std::string why;
        for (double t = 0; t < seconds; t += 0.1, usleep(100000)) {
            Screen s;
            if (!ReadScreen(screenFile, &s, &why) || s.width != kScreenW || s.height != kScreenH)
                continue;
            double bars = std::max(MeanOf(s, 0, 0, kScreenW, top),
                                   MeanOf(s, 0, top + ph, kScreenW, kScreenH));
            diff = GridDiff(GridOfScreen(s, 0, top, pw, ph), title) + (bars > 2 ? 100 : 0);
            if (diff < 12)
                break;
        }
        return diff;
    }

    bool WaitGeometry(const std::string &window, int w, int h, double seconds)
    {
        int gw = 0, gh = 0;
        for (double t = 0; t < seconds; t += 0.1, usleep(100000))
            if (Geometry(window, &gw, &gh) && gw == w && gh == h)
                return true;
        return false;
    }
};

struct WithWm : ScreenGame, ::testing::WithParamInterface<bool> {};

std::string WmName(const ::testing::TestParamInfo<bool> &info)
{
    return info.param ? "UnderAWindowManager" : "WithoutAWindowManager";
}

TEST_P(WithWm, FullScreenShowsTheWholePictureLetterboxedOverTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(StartX(GetParam()));
    ASSERT_NO_FATAL_FAILURE(StartGame({"--fullscreen", "--frames", "20000"}));
    std::string w = FindWindow("^Quillmoor$");
    ASSERT_FALSE(w.empty()) << "no game window: " << Log();
    EXPECT_TRUE(WaitGeometry(w, kScreenW, kScreenH, kWait))
        << "the window does not cover the screen";
    EXPECT_LT(WaitFullScreenTitle(kWait), 12) << "the screen does not show the whole title picture";
}

// F11 and Alt+Enter switch at any time, both ways; the Enter that switched does not start
// the game.
TEST_P(WithWm, F11AndAltEnterSwitchBetweenWindowAndFullScreen)
{
    ASSERT_NO_FATAL_FAILURE(StartX(GetParam()));
    std::string trace = dir + "/trace.jsonl";
    ASSERT_NO_FATAL_FAILURE(StartGame(
        {"--window", "--frames", "20000", "--trace", trace, "--trace-only", "startRequested"}));
    std::string w = FindWindow("^Quillmoor$");
    ASSERT_FALSE(w.empty()) << "no game window: " << Log();
    ASSERT_TRUE(WaitGeometry(w, 640, 480, kWait)) << "not a 640 x 480 window at first";
    for (const char *key : {"F11", "alt+Return"}) {
        ASSERT_TRUE(Keys(w, std::string("key ") + key));
        EXPECT_TRUE(WaitGeometry(w, kScreenW, kScreenH, kWait)) << key << ": not full screen";
        EXPECT_LT(WaitFullScreenTitle(kWait), 12) << key << ": not the whole picture";
        ASSERT_TRUE(Keys(w, std::string("key ") + key));
        EXPECT_TRUE(WaitGeometry(w, 640, 480, kWait)) << key << ": not back in a window";
    }
    ASSERT_TRUE(Running()) << Log();
    Stop(game);
    EXPECT_EQ(Output("grep -c '\"startRequested\":1' '" + trace + "'"), "0\n")
        << "Alt+Enter started the game";
}

INSTANTIATE_TEST_SUITE_P(Screen, WithWm, ::testing::Bool(), WmName);

struct Answer {
    const char *name;
    bool wm;
    const char *keys; // xdotool commands; "click No" clicks the right-hand button
    bool fullscreen;
};

struct Prompt : ScreenGame, ::testing::WithParamInterface<Answer> {};

// The start-up question answers to the keyboard as well as the mouse; the key that answered
// does not reach the game (Enter would start it).
TEST_P(Prompt, AnswersToKeysAndMouse)
{
    const Answer &a = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartX(a.wm));
    std::string trace = dir + "/trace.jsonl";
    ASSERT_NO_FATAL_FAILURE(
        StartGame({"--frames", "300", "--trace", trace, "--trace-only", "startRequested"}));
    std::string box = FindCaptioned("ウインドウモード選択");
    ASSERT_FALSE(box.empty()) << "no start-up question with its caption: " << Log();
    if (std::string(a.keys) == "click No") {
        int w = 0, h = 0;
        ASSERT_TRUE(Geometry(box, &w, &h));
        std::string at = std::to_string(w - 12 - 43) + " " + std::to_string(h - 26);
        // A player moves the mouse before clicking; SDL places the click where the motion was.
        ASSERT_TRUE(Keys(box, "mousemove --window " + box + " " + at + " sleep 0.3 click 1"));
    } else {
        ASSERT_TRUE(Keys(box, a.keys));
    }
    std::string w = FindWindow("^Quillmoor$");
    ASSERT_FALSE(w.empty()) << "no game window after the answer: " << Log();
    if (a.fullscreen)
        EXPECT_TRUE(WaitGeometry(w, kScreenW, kScreenH, kWait)) << "not full screen";
    else
        EXPECT_TRUE(WaitGeometry(w, 640, 480, kWait)) << "not a 640 x 480 window";
    // 300 frames of play, then the game ends by itself and its trace is complete (a stop
    // asked for during start-up would end it at once, with no trace). Two loaded cores
    // draw a few frames a second: the bound is for a game that hangs.
    for (double t = 0; t < 10 * kWait && Running(); t += 0.1)
        usleep(100000);
    ASSERT_FALSE(Running()) << "the game did not end after its frames";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "wait status " << status << ": " << Log();
    EXPECT_EQ(Output("grep -c '\"startRequested\":1' '" + trace + "'"), "0\n")
        << "the answer started the game";
}

const Answer answers[] = {
    {"YesByY", false, "key y", true},
    {"NoByN", false, "key n", false},
    {"EnterTakesYes", false, "key Return", true},
    {"EscapeTakesNo", false, "key Escape", false},
    {"TabMovesToNo", false, "key Tab key Return", false},
    {"ArrowsMoveAndBack", false, "key Right key Left key Return", true},
    {"RightThenSpace", false, "key Right key space", false},
    {"ClickNo", false, "click No", false},
    {"EnterUnderAWindowManager", true, "key Return", true},
};

INSTANTIATE_TEST_SUITE_P(Screen, Prompt, ::testing::ValuesIn(answers),
                         [](const ::testing::TestParamInfo<Answer> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
