// window_play_test.cpp -- the real game in a window, played with real X key events
//
// The game runs with --window on an X server of the test's own, saving every tenth frame
// as a PNG and tracing its scene and fade; xdotool focuses its window and presses the keys.
// Another test's window on a shared display could take the focus, and the player's own
// play pauses when it goes.
// Saved frames also tell how far the game has got, so the keys follow the game's
// own frames and not a wall clock that a loaded machine would stretch.
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "assets/texture.h"
#include "platform/gfx.h"
#include "tests/own_x.h"
#include "tests/test_files.h"

namespace {

const int kShotStep = 10;   // frames between saved frames
const int kShotLast = 3000; // far beyond the play; the game quits long before

bool Exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool HaveCommand(const char *name)
{
    std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Region means of a 640 x 480 picture on an 8 x 6 grid, as luma and per channel.
struct Grid {
    double rgb[6][8][3];
    double Luma(int y, int x) const
    {
        return 0.299 * rgb[y][x][0] + 0.587 * rgb[y][x][1] + 0.114 * rgb[y][x][2];
    }
    double MeanLuma() const
    {
        double s = 0;
        for (int y = 0; y < 6; y++)
            for (int x = 0; x < 8; x++)
                s += Luma(y, x);
        return s / 48;
    }
    double LumaSpread() const // standard deviation of the region lumas
    {
        double m = MeanLuma(), s = 0;
        for (int y = 0; y < 6; y++)
            for (int x = 0; x < 8; x++)
                s += (Luma(y, x) - m) * (Luma(y, x) - m);
        return std::sqrt(s / 48);
    }
};

bool GridOf(const Image &img, Grid *g)
{
    if (img.width < 640 || img.height < 480)
        return false;
    for (int gy = 0; gy < 6; gy++)
        for (int gx = 0; gx < 8; gx++) {
            double sum[3] = {0, 0, 0};
            for (int y = gy * 80; y < gy * 80 + 80; y++)
                for (int x = gx * 80; x < gx * 80 + 80; x++) {
                    const uint8_t *p = &img.rgba[((size_t)y * img.width + x) * 4];
                    for (int c = 0; c < 3; c++)
                        sum[c] += p[c];
                }
            for (int c = 0; c < 3; c++)
                g->rgb[gy][gx][c] = sum[c] / 6400;
        }
    return true;
}

// Mean absolute difference of the region colours, leaving out the grid rows
// 4 (y 320..400) when skipPrompt: the blinking prompt lies there.
double GridDiff(const Grid &a, const Grid &b, bool skipPrompt)
{
    double s = 0;
    int n = 0;
    for (int y = 0; y < 6; y++) {
        if (skipPrompt && y == 4)
            continue;
        for (int x = 0; x < 8; x++)
            for (int c = 0; c < 3; c++, n++)
                s += std::fabs(a.rgb[y][x][c] - b.rgb[y][x][c]);
    }
    return s / n;
}

struct TraceFrame {
    std::string scene;
    int fade = -1;
    int jumping = 0;
    double pos[3] = {0, 0, 0};
    double eye[3] = {0, 0, 0};
};

// The trace's lines by frame (index 0 unused); only the globals asked for.
std::vector<TraceFrame> ReadTrace(const std::string &path)
{
    std::vector<TraceFrame> frames(1);
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        return frames;
    static char line[1 << 16];
    while (std::fgets(line, sizeof line, f)) {
        TraceFrame t;
        const char *s = std::strstr(line, "\"currentScene\":\"");
        if (s) {
            s += std::strlen("\"currentScene\":\"");
            t.scene.assign(s, std::strcspn(s, "\""));
        }
        if ((s = std::strstr(line, "\"jumping\":")))
            t.jumping = std::atoi(s + std::strlen("\"jumping\":"));
        if ((s = std::strstr(line, "\"fadeAlpha\":")))
            t.fade = std::atoi(s + std::strlen("\"fadeAlpha\":"));
        if ((s = std::strstr(line, "\"dragonPos\":[")))
            std::sscanf(s + std::strlen("\"dragonPos\":["), "%lf,%lf,%lf", &t.pos[0], &t.pos[1],
                        &t.pos[2]);
        if ((s = std::strstr(line, "\"cameraEye\":[")))
            std::sscanf(s + std::strlen("\"cameraEye\":["), "%lf,%lf,%lf", &t.eye[0], &t.eye[1],
                        &t.eye[2]);
        frames.push_back(t);
    }
    std::fclose(f);
    return frames;
}

struct WindowGame : ::testing::Test {
    TempFolder scratch{"qm_e2e_"}; // QM_KEEP_TEST_FILES=1 keeps the frames and the trace
    std::string dir, tracePath, outPath, errPath;
    pid_t pid = -1;
    int status = -1; // the wait status once the game has ended
    std::string window;
    int seen = 0; // the last saved frame found
    OwnX x;

    void SetUp() override
    {
        for (const char *tool : {"Xvfb", "xdotool"})
            if (!HaveCommand(tool))
                GTEST_SKIP() << tool << " is not installed";
        if (access(QM_GAME_DIR "/Texture/title.png", R_OK) != 0)
            GTEST_SKIP() << "the game's content is not built yet";
        dir = scratch.path;
        ASSERT_FALSE(dir.empty());
        tracePath = dir + "/trace.jsonl";
        outPath = dir + "/out.txt";
        errPath = dir + "/err.txt";
        ASSERT_TRUE(StartOwnX(&x, 1024, 768, dir + "/xvfb.txt"))
            << "Xvfb did not start: " << ReadFile(dir + "/xvfb.txt");
    }

    void TearDown() override
    {
        if (pid > 0 && status == -1) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        StopOwnX(&x);
    }

    // A command for the test's own X server.
    std::string X(const std::string &cmd) const { return "DISPLAY=" + x.display + " " + cmd; }

    std::string Shot(int frame) const { return dir + "/f" + std::to_string(frame) + ".png"; }

    void Start(const std::vector<std::string> &extra = {})
    {
        std::vector<std::string> args = {
            QM_GAME_BINARY, "--window",     "--trace",
            tracePath,      "--trace-only", "currentScene,fadeAlpha,dragonPos,jumping,cameraEye"};
        args.insert(args.end(), extra.begin(), extra.end());
        for (int f = kShotStep; f <= kShotLast; f += kShotStep) {
            args.push_back("--screenshot");
            args.push_back(std::to_string(f) + ":" + Shot(f));
        }
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::vector<char *> argv;
            for (std::string &a : args)
                argv.push_back(&a[0]);
            argv.push_back(nullptr);
            int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int in = open("/dev/null", O_RDONLY);
            if (chdir(QM_GAME_DIR) != 0 || out < 0 || err < 0 || in < 0)
                _exit(127);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            setenv("LANG", "C.UTF-8", 1); // the game's language is the settings', not the machine's
            unsetenv("LC_ALL");
            unsetenv("LC_MESSAGES");
            // The player's settings and kept runs of this run only, never those of whoever
            // runs the tests.
            setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
            setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
            setenv("DISPLAY", x.display.c_str(), 1);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }

    bool Running()
    {
        if (status != -1)
            return false;
        int st;
        if (waitpid(pid, &st, WNOHANG) == pid) {
            status = st;
            return false;
        }
        return true;
    }

    // Waits until the game has saved frame n (rounded up to a saved one). The time is only
    // a bound for a game that hangs: two loaded cores draw a few frames a second.
    bool WaitFrame(int n, double seconds = 300)
    {
        n = (n + kShotStep - 1) / kShotStep * kShotStep;
        for (double t = 0; t < seconds; t += 0.02) {
            while (seen + kShotStep <= kShotLast && Exists(Shot(seen + kShotStep)))
                seen += kShotStep;
            if (seen >= n)
                return true;
            if (!Running())
                return false;
            usleep(20000);
        }
        return false;
    }

    bool FindWindow()
    {
        std::string cmd = X("timeout 120 xdotool search --all --sync --pid " + std::to_string(pid) +
                            " --name '^Quillmoor$' 2>/dev/null");
        FILE *p = popen(cmd.c_str(), "r");
        if (!p)
            return false;
        char buf[64] = "";
        if (std::fgets(buf, sizeof buf, p))
            window.assign(buf, std::strspn(buf, "0123456789"));
        pclose(p);
        return !window.empty();
    }

    // Real key events go to the window with the focus (SDL does not take the synthetic
    // ones xdotool sends to a window without it), so the window is focused first.
    // `keys` is one or more xdotool key commands, e.g. "keydown x keyup x".
    bool Key(const std::string &keys) { return Key(keys.c_str(), ""); }
    bool Key(const char *action, const char *key)
    {
        // A window opening elsewhere may take the focus meanwhile; then again.
        std::string cmd = X("timeout 30 xdotool windowfocus --sync " + window + " " + action + " " +
                            key + " 2>/dev/null");
        for (int attempt = 0; attempt < 5; attempt++, usleep(100000))
            if (std::system(cmd.c_str()) == 0)
                return true;
        return false;
    }

    // Lets go of a key without focusing a window first: the game's may be gone, and a key
    // left down on the display would be held in the next test's game.
    void Release(const char *key)
    {
        std::system(X(std::string("timeout 30 xdotool keyup ") + key + " 2>/dev/null").c_str());
    }

    // Taps the keys one by one, each seen by a pass of its own: a menu takes the presses of
    // one pass together, whatever their order.
    bool Taps(const std::vector<const char *> &keys)
    {
        for (const char *k : keys) {
            WaitFrame(0); // the last saved frame, now
            int from = seen;
            if (!Key("key", k) || !WaitFrame(from + 2 * kShotStep))
                return false;
        }
        return true;
    }

    // Holds the key for at least this many frames of the game. The last saved frame
    // may be up to a step behind the game, so one step more.
    void Hold(const char *key, int frames)
    {
        ASSERT_TRUE(Key("keydown", key)) << key;
        int from = seen;
        EXPECT_TRUE(WaitFrame(from + frames + kShotStep))
            << "the game stopped while " << key << " was held";
        Key("keyup", key);
    }

    // Whether the game saves no frame for this long: paused.
    bool Holds(double seconds)
    {
        int from = seen;
        WaitFrame(seen + kShotStep, seconds);
        return Running() && seen == from;
    }

    // A demo replayed in the window as fast as it goes, with the screens of the player's
    // own play; waits for its end.
    void RunDemo(const std::string &demoText)
    {
        std::string demo = dir + "/run.demo";
        WriteFile(demo, demoText);
        Start({"--overlays", "--timedemo", demo});
        for (int i = 0; i < 15000 && Running(); i++)
            usleep(20000);
        ASSERT_FALSE(Running()) << "the demo did not end";
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(errPath);
    }

    bool Picture(int frame, Grid *g)
    {
        Image img;
        std::string why;
        return LoadImageFile(Shot(frame).c_str(), &img, &why) && GridOf(img, g);
    }
};

TEST_F(WindowGame, TitleEnterStageWalkEscapeTwiceQuitsCleanly)
{
    Start();
    if (!FindWindow()) {
        std::string err = ReadFile(errPath);
        if (!Running() && err.find("OpenGL") != std::string::npos)
            GTEST_SKIP() << "no OpenGL 3.3 here: " << err;
        FAIL() << "no window captioned Quillmoor appeared: " << err;
    }

    // The title for a second, then Enter; the fade out and the stage's fade in
    // take about 170 frames.
    ASSERT_TRUE(WaitFrame(60)) << "the title did not run";
    Hold("Return", 10);
    ASSERT_TRUE(WaitFrame(seen + 220)) << "the game stopped after Enter";

    // Walk in stage 1: forward, then forward turning left.
    ASSERT_TRUE(Key("keydown", "Up"));
    EXPECT_TRUE(WaitFrame(seen + 60));
    Hold("Left", 40);
    Key("keyup", "Up");
    EXPECT_TRUE(WaitFrame(seen + 20));

    // Escape to the title; released, and once more to quit.
    Hold("Escape", 10);
    EXPECT_TRUE(WaitFrame(seen + 40)) << "the game stopped on the first Escape";
    ASSERT_TRUE(Key("keydown", "Escape"));
    for (int i = 0; i < 3000 && Running(); i++)
        usleep(20000);
    Release("Escape"); // the window may be gone already
    ASSERT_FALSE(Running()) << "the game did not quit on the second Escape";

    // A clean exit: status 0 and no process left behind.
    ASSERT_TRUE(WIFEXITED(status)) << "the game died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(kill(pid, 0), -1);

    std::vector<TraceFrame> trace = ReadTrace(tracePath);
    ASSERT_GT(trace.size(), (size_t)300) << "the trace is too short";
    int firstStage = 0, backToTitle = 0;
    for (size_t f = 1; f < trace.size(); f++) {
        if (!firstStage && trace[f].scene == "StageFrame")
            firstStage = (int)f;
        if (firstStage && !backToTitle && trace[f].scene == "TitleFrame")
            backToTitle = (int)f;
    }
    ASSERT_GT(firstStage, 0) << "Enter did not start stage 1";
    ASSERT_GT(backToTitle, 0) << "Escape did not go back to the title";

    // The title: the picture from the game folder, prompt aside, and not black.
    Image titleImage;
    std::string why;
    ASSERT_TRUE(LoadImageFile(QM_GAME_DIR "/Texture/title.png", &titleImage, &why)) << why;
    Grid titleRef, title;
    ASSERT_TRUE(GridOf(titleImage, &titleRef));
    int titleShot = 0;
    for (int f = kShotStep; f < firstStage; f += kShotStep)
        if (trace[f].fade == 0)
            titleShot = f;
    ASSERT_GT(titleShot, 0) << "no saved frame of the title before Enter";
    ASSERT_TRUE(Picture(titleShot, &title)) << Shot(titleShot);
    EXPECT_GT(title.MeanLuma(), 15) << "the title is black";
    EXPECT_LT(GridDiff(title, titleRef, true), 12) << "frame " << titleShot << " is not the title";

    // The stage: not the title, lit regions of different brightness, and a
    // picture that changes as the dragon walks.
    std::vector<Grid> stage;
    for (int f = kShotStep; f < backToTitle; f += kShotStep) {
        if (f <= firstStage || trace[f].fade != 0)
            continue;
        Grid g;
        ASSERT_TRUE(Picture(f, &g)) << Shot(f);
        EXPECT_GT(GridDiff(g, titleRef, false), 20) << "frame " << f << " looks like the title";
        EXPECT_GT(g.MeanLuma(), 10) << "frame " << f << " is black";
        EXPECT_GT(g.LumaSpread(), 4) << "frame " << f << " is flat";
        stage.push_back(g);
    }
    ASSERT_GE(stage.size(), (size_t)6) << "too few saved frames of the stage";
    EXPECT_GT(GridDiff(stage.front(), stage.back(), false), 3) << "the view did not change";
    const Grid &stageStart = stage.front();
    const double *a = trace[firstStage].pos, *b = trace[backToTitle - 1].pos;
    double moved = std::hypot(b[0] - a[0], b[2] - a[2]);
    EXPECT_GT(moved, 1.0) << "the arrow keys did not move the dragon";

    // The fades: darker the further they have gone, out of the title and into the stage.
    int fadeShots = 0;
    for (int f = kShotStep; f < (int)trace.size() && f < backToTitle; f += kShotStep) {
        if (trace[f].fade < 150)
            continue;
        Grid g;
        ASSERT_TRUE(Picture(f, &g)) << Shot(f);
        double keep = 1 - trace[f].fade / 255.0;
        double full = f < firstStage ? title.MeanLuma() : stageStart.MeanLuma();
        EXPECT_LT(g.MeanLuma(), keep * full + 8) << "frame " << f << " fade " << trace[f].fade;
        EXPECT_LT(g.MeanLuma(), 0.6 * full) << "frame " << f << " fade " << trace[f].fade;
        fadeShots++;
    }
    EXPECT_GE(fadeShots, 4) << "too few saved frames during the fades";

    // Back on the title after Escape.
    int lastTitle = 0;
    for (int f = kShotStep; f < (int)trace.size(); f += kShotStep)
        if (f >= backToTitle && trace[f].scene == "TitleFrame" && trace[f].fade == 0)
            lastTitle = f;
    ASSERT_GT(lastTitle, 0) << "no saved frame of the title after Escape";
    Grid again;
    ASSERT_TRUE(Picture(lastTitle, &again));
    EXPECT_LT(GridDiff(again, titleRef, true), 12) << "frame " << lastTitle << " is not the title";
}

// A key pressed and released between two frames is seen in the next frame, every time;
// the game's own recording tells which frames saw it.
TEST_F(WindowGame, EveryQuickTapIsSeenByAFrame)
{
    std::string demo = dir + "/taps.demo";
    Start({"--record", demo});
    ASSERT_TRUE(FindWindow()) << "no window captioned Quillmoor appeared";
    ASSERT_TRUE(WaitFrame(30)) << "the title did not run";
    const int taps = 20;
    for (int i = 0; i < taps; i++) {
        // Both events in one go, far shorter than a frame.
        ASSERT_TRUE(Key("keydown --delay 0 x keyup --delay 0 x"));
        ASSERT_TRUE(WaitFrame(seen + kShotStep)) << "the game stopped";
    }
    ASSERT_TRUE(Key("keydown", "Escape"));
    for (int i = 0; i < 3000 && Running(); i++)
        usleep(20000);
    Release("Escape");
    ASSERT_FALSE(Running()) << "Escape did not quit";

    // The recording: one line per run of frames with the same keys.
    FILE *f = std::fopen(demo.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[256];
    int runs = 0, frames = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (line[0] == '#' || !std::strstr(line, " X"))
            continue;
        runs++;
        frames += std::atoi(line);
    }
    std::fclose(f);
    EXPECT_EQ(runs, taps) << "taps seen";
    EXPECT_LE(frames, 2 * taps) << "a tap lasted longer than it was held";
}

// The lit candle of stage 1 in the HUD, top left: flame pixels.
int HudFlame(const Image &img)
{
    int n = 0;
    for (int y = 10; y < 50; y++)
        for (int x = 12; x < 38; x++) {
            const uint8_t *p = &img.rgba[((size_t)y * img.width + x) * 4];
            n += p[0] > 225 && p[1] > 90 && p[1] < 235 && p[2] < 130;
        }
    return n;
}

// P pauses and goes on; a lost focus pauses until P. While paused no frame runs, and the
// player's keys around the game still work; H hides the HUD; the settings are kept.
TEST_F(WindowGame, POrALostFocusHoldsEveryFrameUntilPAndTheKeysAroundTheGameWork)
{
    Start();
    ASSERT_TRUE(FindWindow()) << "no window captioned Quillmoor appeared";
    ASSERT_TRUE(WaitFrame(30)) << "the title did not run";
    Hold("Return", 5);
    ASSERT_TRUE(WaitFrame(seen + 200)) << "the game stopped after Enter";

    ASSERT_TRUE(Key("key", "p"));
    WaitFrame(seen + kShotStep, 3); // the frame that saw P, saved or not
    EXPECT_TRUE(Holds(1.5)) << "frames ran while paused by P";
    ASSERT_TRUE(Key("key", "p"));
    EXPECT_TRUE(WaitFrame(seen + 30)) << "P did not go on";

    // The focus to the root window, then back: still paused, until P.
    std::string root;
    if (FILE *p = popen(X("xdotool search --maxdepth 0 --name '' 2>/dev/null").c_str(), "r")) {
        char buf[64] = "";
        if (std::fgets(buf, sizeof buf, p))
            root.assign(buf, std::strspn(buf, "0123456789"));
        pclose(p);
    }
    ASSERT_FALSE(root.empty()) << "no root window";
    ASSERT_EQ(std::system(X("xdotool windowfocus " + root + " 2>/dev/null").c_str()), 0);
    WaitFrame(seen + kShotStep, 3);
    EXPECT_TRUE(Holds(1.5)) << "frames ran without the focus";
    ASSERT_TRUE(Key("key", "minus key minus")); // the volume works while paused
    EXPECT_TRUE(Holds(1)) << "getting the focus back went on by itself";
    ASSERT_TRUE(Key("key", "p"));
    EXPECT_TRUE(WaitFrame(seen + 30)) << "P did not go on after the focus came back";

    int before = seen;
    ASSERT_TRUE(Key("key", "h"));
    ASSERT_TRUE(WaitFrame(seen + 30));
    Image lit, bare;
    std::string why;
    ASSERT_TRUE(LoadImageFile(Shot(before).c_str(), &lit, &why)) << why;
    ASSERT_TRUE(LoadImageFile(Shot(seen).c_str(), &bare, &why)) << why;
    EXPECT_GT(HudFlame(lit), 15) << "the HUD shows no lit candle";
    EXPECT_LT(HudFlame(bare), 5) << "H did not hide the HUD";

    Hold("Escape", 5);
    EXPECT_TRUE(WaitFrame(seen + 20)) << "the game stopped on the first Escape";
    ASSERT_TRUE(Key("keydown", "Escape"));
    for (int i = 0; i < 3000 && Running(); i++)
        usleep(20000);
    Release("Escape"); // the window is gone: let go on the display, or the next game quits
    ASSERT_FALSE(Running()) << "the game did not quit";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::string kept = ReadFile(dir + "/config/quillmoor/settings");
    EXPECT_NE(kept.find("effects 8\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("hud 0\n"), std::string::npos) << kept;
}

// The mean luma of a picture's rectangle.
double Luma(const Image &img, int x0, int y0, int x1, int y1)
{
    double sum = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            const uint8_t *p = &img.rgba[((size_t)y * img.width + x) * 4];
            sum += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
        }
    return sum / ((x1 - x0) * (y1 - y0));
}

// Waits until the file holds the text.
bool FileGets(const std::string &path, const std::string &text, double seconds = 30)
{
    for (double t = 0; t < seconds; t += 0.05, usleep(50000))
        if (ReadFile(path).find(text) != std::string::npos)
            return true;
    return false;
}

TEST_F(WindowGame, OOpensOptionsAndEscapeClosesThemWithoutQuitting)
{
    Start();
    ASSERT_TRUE(FindWindow()) << "no window captioned Quillmoor appeared";
    ASSERT_TRUE(WaitFrame(60)) << "the title did not run";
    int title = seen;
    ASSERT_TRUE(Key("key", "o"));
    ASSERT_TRUE(WaitFrame(seen + 30));
    int options = seen;
    ASSERT_TRUE(Key("key", "Escape"));
    ASSERT_TRUE(WaitFrame(seen + 30)) << "Escape in Options quit the game";
    int back = seen;
    Image a, b, c;
    std::string why;
    ASSERT_TRUE(LoadImageFile(Shot(title).c_str(), &a, &why)) << why;
    ASSERT_TRUE(LoadImageFile(Shot(options).c_str(), &b, &why)) << why;
    ASSERT_TRUE(LoadImageFile(Shot(back).c_str(), &c, &why)) << why;
    // The Options plate darkens the picture's middle, where the logo and the dragon are.
    EXPECT_LT(Luma(b, 120, 120, 520, 300), Luma(a, 120, 120, 520, 300) - 15) << "no Options";
    EXPECT_LT(std::fabs(Luma(c, 120, 120, 520, 300) - Luma(a, 120, 120, 520, 300)), 3)
        << "Options still shown";
    ASSERT_TRUE(Key("keydown", "Escape"));
    for (int i = 0; i < 3000 && Running(); i++)
        usleep(20000);
    Release("Escape");
    ASSERT_FALSE(Running()) << "Escape on the title did not quit";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// J for jump through Options > Keys, with real key presses; kept in the settings file; after
// a restart J jumps and X does not.
TEST_F(WindowGame, AKeyReboundInOptionsIsKeptAndAfterARestartItJumpsAndTheOldOneDoesNot)
{
    Start();
    ASSERT_TRUE(FindWindow()) << "no window captioned Quillmoor appeared";
    ASSERT_TRUE(WaitFrame(30)) << "the title did not run";
    // Options, down past the eight rows above Keys, Enter, down to Jump, Enter, J.
    ASSERT_TRUE(Taps({"o", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return",
                      "Down", "Down", "Down", "Down", "Return", "j", "Escape", "Escape"}));
    std::string settingsFile = dir + "/config/quillmoor/settings";
    EXPECT_TRUE(FileGets(settingsFile, "key_jump J\n")) << ReadFile(settingsFile);
    ASSERT_TRUE(WaitFrame(seen + 20)) << "the game stopped in the menus";
    ASSERT_TRUE(Key("keydown", "Escape"));
    for (int i = 0; i < 3000 && Running(); i++)
        usleep(20000);
    Release("Escape");
    ASSERT_FALSE(Running()) << "Escape on the title did not quit";

    // The next game: the settings are read again.
    status = -1;
    seen = 0;
    window.clear();
    std::system(("rm -f '" + dir + "'/f*.png").c_str());
    Start();
    ASSERT_TRUE(FindWindow()) << "no window after the restart";
    ASSERT_TRUE(WaitFrame(30));
    Hold("Return", 5);
    ASSERT_TRUE(WaitFrame(seen + 220)) << "the game stopped after Enter";
    int xFrom = seen;
    Hold("x", 20);
    int xTo = seen;
    ASSERT_TRUE(WaitFrame(seen + 60));
    int jFrom = seen;
    Hold("j", 20);
    int jTo = seen;
    ASSERT_TRUE(WaitFrame(seen + 30));
    // Escape to the title, and once there, once more to quit, as the plain play test does.
    Hold("Escape", 10);
    ASSERT_TRUE(WaitFrame(seen + 40)) << "the game stopped on the first Escape";
    ASSERT_TRUE(Key("keydown", "Escape"));
    for (int i = 0; i < 3000 && Running(); i++)
        usleep(20000);
    Release("Escape");
    ASSERT_FALSE(Running()) << "the game did not quit on the second Escape";
    std::vector<TraceFrame> trace = ReadTrace(tracePath);
    ASSERT_GT((int)trace.size(), jTo);
    bool jumpedOnX = false, jumpedOnJ = false;
    for (int f = xFrom; f <= xTo; f++)
        jumpedOnX = jumpedOnX || trace[f].jumping;
    for (int f = jFrom; f <= jTo; f++)
        jumpedOnJ = jumpedOnJ || trace[f].jumping;
    EXPECT_FALSE(jumpedOnX) << "the old key still jumps";
    EXPECT_TRUE(jumpedOnJ) << "the new key does not jump";
}

// A settings file with a line that does not parse: the others are read (the language among
// them), and the title's key strip is lettered in Japanese.
TEST_F(WindowGame, ABadSettingsLineKeepsTheOthersAndLanguageJaLettersTheTitleStripInJapanese)
{
    // The strip's place: the two lines above the bottom edge.
    auto strip = [&](const char *settingsText, Image *img) {
        std::system(("mkdir -p '" + dir + "/config/quillmoor'").c_str());
        WriteFile(dir + "/config/quillmoor/settings", settingsText);
        status = -1;
        seen = 0;
        window.clear();
        std::system(("rm -f '" + dir + "'/f*.png").c_str());
        Start({"--frames", "60"});
        for (int i = 0; i < 3000 && Running(); i++)
            usleep(20000);
        ASSERT_FALSE(Running()) << "the game did not end after its frames";
        std::string why;
        ASSERT_TRUE(LoadImageFile(Shot(60).c_str(), img, &why)) << why;
    };
    Image en, ja;
    ASSERT_NO_FATAL_FAILURE(strip("language en\n", &en));
    ASSERT_NO_FATAL_FAILURE(strip("language ja\nkey_jump Escape\nhints 0\n", &ja));
    std::string err = ReadFile(errPath);
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
    EXPECT_NE(err.find("that line is ignored"), std::string::npos) << err;
    // The strip's letters differ; the picture above it is the same.
    double letters = 0, above = 0;
    for (int y = 420; y < 472; y++)
        for (int x = 40; x < 600; x++)
            for (int c = 0; c < 3; c++) {
                letters += std::abs(en.rgba[((size_t)y * en.width + x) * 4 + c] -
                                    ja.rgba[((size_t)y * ja.width + x) * 4 + c]);
                above += std::abs(en.rgba[((size_t)(y - 400) * en.width + x) * 4 + c] -
                                  ja.rgba[((size_t)(y - 400) * ja.width + x) * 4 + c]);
            }
    EXPECT_GT(letters / (52 * 560 * 3), 8) << "the strip is lettered as in English";
    EXPECT_LT(above / (52 * 560 * 3), 2);
}

// Pixels of a picture's rectangle whose colour passes the test.
template <typename F> int Count(const Image &img, int x0, int y0, int x1, int y1, F test)
{
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            const uint8_t *p = &img.rgba[((size_t)y * img.width + x) * 4];
            n += test(p[0], p[1], p[2]);
        }
    return n;
}

// Stage 1 played without lighting its second candle: after 40 seconds a compass on the
// candles' panel, its flame-coloured tip ahead (the unlit candle lies ahead, a little left).
TEST_F(WindowGame, TheHintCompassShowsBesideTheCandlesAfterFortySecondsWithoutACandleLit)
{
    ASSERT_NO_FATAL_FAILURE(RunDemo("30\n1 RETURN\n2700\n"));
    std::vector<TraceFrame> trace = ReadTrace(tracePath);
    int first = 0;
    for (size_t f = 1; f < trace.size() && !first; f++)
        if (trace[f].scene == "StageFrame")
            first = (int)f;
    ASSERT_GT(first, 0) << "Enter did not start stage 1";
    const int before = 2400, after = 2700;
    ASSERT_TRUE(before < first + 2400 && first + 2400 < after) << "stage 1 began at " << first;
    Image early, late;
    std::string why;
    ASSERT_TRUE(LoadImageFile(Shot(before).c_str(), &early, &why)) << why;
    ASSERT_TRUE(LoadImageFile(Shot(after).c_str(), &late, &why)) << why;
    // The compass's plate beside the candles' panel, which ends at x 72.
    const int x0 = 74, y0 = 6, x1 = 118, y1 = 54;
    auto tip = [](int r, int g, int b) { return r > 200 && g > 70 && g < 210 && b < 110; };
    auto tail = [](int r, int g, int b) { return r > 170 && g > 170 && b > 150; };
    EXPECT_LT(Count(early, x0, y0, x1, y1, tip), 3) << "a compass before the wait";
    EXPECT_GT(Count(late, x0, y0, x1, y1, tip), 20) << "no compass after the wait";
    EXPECT_GT(Count(late, x0, y0, x1, y1, tail), 20);
    // Where the tip and the tail lie: the tip above.
    double tipY = 0, tailY = 0;
    int tips = 0, tails = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            const uint8_t *p = &late.rgba[((size_t)y * late.width + x) * 4];
            if (tip(p[0], p[1], p[2]))
                tipY += y, tips++;
            if (tail(p[0], p[1], p[2]))
                tailY += y, tails++;
        }
    ASSERT_TRUE(tips && tails);
    EXPECT_LT(tipY / tips, tailY / tails - 5) << "the needle does not point ahead";
}

// Stage 1: the dragon walks to the far wall and the camera swings round into it, which pushes
// it in over the dragon's back. Seen from its arm's length the dragon is solid green; from
// there, the floor shows through it and hardly a pixel keeps that green, though it is drawn.
TEST_F(WindowGame, TheDragonFadesWhenTheCameraIsPushedCloserThanItIsTall)
{
    ASSERT_NO_FATAL_FAILURE(RunDemo("30\n1 RETURN\n200\n150 UP\n300 A\n"));
    std::vector<TraceFrame> trace = ReadTrace(tracePath);
    const int far = 400, near = 510;
    ASSERT_GT((int)trace.size(), near);
    // The camera's distance from the dragon's axis, its feet to the top of its head (3.85).
    auto distance = [&](int f) {
        const TraceFrame &t = trace[f];
        double y = std::min(std::max(t.eye[1], t.pos[1]), t.pos[1] + 3.85);
        return std::sqrt((t.eye[0] - t.pos[0]) * (t.eye[0] - t.pos[0]) +
                         (t.eye[1] - y) * (t.eye[1] - y) +
                         (t.eye[2] - t.pos[2]) * (t.eye[2] - t.pos[2]));
    };
    ASSERT_GT(distance(far), 8) << "the camera is not at its arm's length";
    ASSERT_LT(distance(near), 2) << "the wall did not push the camera in";
    Image away, close;
    std::string why;
    ASSERT_TRUE(LoadImageFile(Shot(far).c_str(), &away, &why)) << why;
    ASSERT_TRUE(LoadImageFile(Shot(near).c_str(), &close, &why)) << why;
    auto green = [](int r, int g, int b) { return g > 80 && g > 1.6 * std::max(r, b); };
    // The dragon stands in the middle of the far view, and covers the lower middle close by.
    EXPECT_GT(Count(away, 280, 240, 360, 360, green), 1500) << "the dragon is not solid afar";
    const int x0 = 220, y0 = 330, x1 = 420, y1 = 470;
    EXPECT_LT(Count(close, x0, y0, x1, y1, green), 200) << "the dragon does not fade";
    double r = 0, g = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            r += close.rgba[((size_t)y * close.width + x) * 4];
            g += close.rgba[((size_t)y * close.width + x) * 4 + 1];
        }
    EXPECT_GT((g - r) / ((x1 - x0) * (y1 - y0)), 6) << "the dragon is not drawn at all";
}

} // namespace
