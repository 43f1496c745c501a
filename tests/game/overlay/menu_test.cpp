// menu_test.cpp -- the menus as a player drives them, in the player's own play on the
// headless window: keys, a controller's buttons and the mouse, what they change and keep
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "overlay/lang.h"
#include "overlay/menu.h"
#include "overlay/overlay.h"
#include "overlay/settings.h"
#include "platform/gfx.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_gfx.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "shell/loop.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "stage/dragon.h"
#include "tests/test_files.h"

namespace {

const int DOWN = KEY_DOWN, RIGHT = KEY_RIGHT, ENTER = KEY_ENTER, ESC = KEY_ESCAPE;
int Pad(int input)
{
    return HEADLESS_PAD - input;
}

// The rows of Options on the headless window (no full screen to switch there).
enum { ROW_EFFECTS, ROW_MUSIC, ROW_SOUND, ROW_HUD, ROW_HINTS, ROW_INVERT, ROW_LANGUAGE, ROW_KEYS };

struct LiveGame : ::testing::Test {
    std::string home, trace;
    char cwd[4096] = "";
    std::vector<HeadlessWindowEvent> script;
    long pass = 0;

    void SetUp() override
    {
        char tmpl[] = "/tmp/qm_menu_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        home = tmpl;
        trace = home + "/trace.jsonl";
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", home.c_str(), 1); // no kept run of whoever runs the tests
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(QM_GAME_DIR), 0);
        Options opt;
        opt.display = DISPLAY_WINDOW;
        opt.live = opt.overlays = opt.pauseKey = true; // the player's own play
        opt.trace = trace;
        opt.traceOnly = "currentScene,jumping,startRequested";
        ASSERT_EQ(StartUp(opt, HeadlessBackends()), 0);
    }

    void TearDown() override
    {
        ShutDown();
        HeadlessWindowScript({});
        EXPECT_EQ(chdir(cwd), 0);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
        std::system(("rm -rf '" + home + "'").c_str());
        settings = Settings();
        UseLanguage(LANGUAGE_EN);
    }

    // The events, one a pass from the next pass on (a gap of `every` passes between them).
    void Then(std::initializer_list<int> keys, int every = 2)
    {
        for (int k : keys)
            script.push_back({pass += every, k});
    }
    void Click(int x, int y)
    {
        HeadlessWindowEvent e = {pass += 2, HEADLESS_CLICK};
        e.x = x;
        e.y = y;
        script.push_back(e);
    }
    // Runs the game on up to this frame, with the events given since the last run counted
    // from its first pass. A pause must end within them: paused passes run no frame.
    void RunTo(long frame)
    {
        HeadlessWindowScript(script);
        frameLimit = frame;
        EXPECT_EQ(RunLoop(), 0);
        script.clear();
        pass = 0;
    }

    void ClickRow(int row)
    {
        int x, y, w, h;
        ASSERT_TRUE(MenuRowRect(row, &x, &y, &w, &h)) << row;
        Click(x + 40, y + h / 2);
    }
};

TEST_F(LiveGame, OOpensOptionsOnTheTitleTheyHoldEnterAndEscapeClosesThemWithoutQuitting)
{
    Then({'O', DOWN, ENTER});
    RunTo(20);
    EXPECT_EQ(OverlayNow().menu, MENU_OPTIONS);
    EXPECT_EQ(OverlayNow().menuRow, ROW_MUSIC);
    EXPECT_FALSE(OverlayNow().titleKeys) << "the menu takes the key strip's place";
    Then({ESC});
    RunTo(40);
    EXPECT_EQ(OverlayNow().menu, MENU_NONE);
    EXPECT_EQ(frameCount, 40) << "Escape in Options quit the game";
    EXPECT_EQ(ReadFile(trace).find("\"startRequested\":1"), std::string::npos)
        << "Enter in the menu started the game";
    Then({ESC}); // now it quits, as ever on the title
    RunTo(200);
    EXPECT_LT(frameCount, 60);
}

TEST_F(LiveGame, AKeyAndAButtonReboundInKeysAreKeptAndPlayTheAction)
{
    // Keyboard: Options, down to Keys, down to Jump, Enter, then J.
    Then({'O', DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, ENTER, DOWN, DOWN, DOWN, DOWN, ENTER});
    RunTo(40);
    EXPECT_EQ(OverlayNow().menu, MENU_KEYS);
    EXPECT_TRUE(OverlayNow().menuWaiting);
    Then({'P'}); // the game's own: it waits on
    RunTo(45);
    EXPECT_TRUE(OverlayNow().menuWaiting);
    EXPECT_EQ(settings.keys[ACT_JUMP], 'X');
    Then({'J'});
    RunTo(50);
    EXPECT_FALSE(OverlayNow().menuWaiting);
    EXPECT_EQ(settings.keys[ACT_JUMP], 'J');
    // The controller: its button for Jump, chosen on the same row.
    Then({Pad(PAD_SOUTH), Pad(PAD_WEST), Pad(PAD_EAST), Pad(PAD_EAST)});
    RunTo(70);
    EXPECT_EQ(settings.pads[ACT_JUMP], PAD_WEST);
    EXPECT_EQ(OverlayNow().menu, MENU_NONE) << "east backs out one level at a time";
    std::string kept = ReadFile(home + "/quillmoor/settings");
    EXPECT_NE(kept.find("key_jump J\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("pad_jump west\n"), std::string::npos) << kept;

    // Into stage 1: J jumps, X no longer does; the west button jumps, the south no more.
    Then({ENTER});
    RunTo(260);
    auto jumpsAfter = [&](int key) {
        Then({key});
        RunTo(frameCount + 3); // a tap's jump is a hop: the latch holds until it lands
        bool jumped = dragon.jumpLatch == 1;
        RunTo(frameCount + 90); // landed again
        return jumped;
    };
    EXPECT_FALSE(jumpsAfter('X'));
    EXPECT_TRUE(jumpsAfter('J'));
    EXPECT_FALSE(jumpsAfter(Pad(PAD_SOUTH)));
    EXPECT_TRUE(jumpsAfter(Pad(PAD_WEST)));
}

// The pause menu's last row says what it does there: quit on the title, back to it in a
// stage, though its card was first set on the title.
TEST_F(LiveGame, ThePauseMenuNamesItsLastRowForWhereItIs)
{
    const struct {
        bool inStage;
        int label;
    } cases[] = {{false, TX_QUIT_GAME}, {true, TX_BACK_TO_TITLE}, {false, TX_QUIT_GAME}};
    for (const auto &c : cases) {
        MenuOpen(MENU_PAUSE, c.inStage);
        EXPECT_EQ(MenuRowLabel(3), c.label) << (c.inStage ? "in a stage" : "on the title");
        MenuClose();
    }
}

TEST_F(LiveGame, TheMouseOpensOptionsFromTheLabelAndSetsTheRowsItClicks)
{
    RunTo(10);
    ASSERT_TRUE(OverlayNow().optionsLabel);
    Click(OverlayNow().optionsX, OverlayNow().optionsY);
    RunTo(20);
    ASSERT_EQ(OverlayNow().menu, MENU_OPTIONS);
    ClickRow(ROW_HINTS);
    int x, y, w, h;
    ASSERT_TRUE(MenuRowRect(ROW_EFFECTS, &x, &y, &w, &h));
    Click(x - 10 + 250 + 60, y + h / 2); // the slider's middle
    RunTo(30);
    EXPECT_EQ(settings.hints, 0);
    EXPECT_EQ(settings.effects, 5);
    EXPECT_EQ(OverlayNow().menuRow, ROW_EFFECTS);
}

TEST_F(LiveGame, LanguageChangesEveryTextAtOnceAndIsKept)
{
    Then({'O', DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, RIGHT});
    RunTo(30);
    EXPECT_EQ(CurrentLanguage(), LANGUAGE_JA);
    EXPECT_STREQ(TextOf(TX_GO_ON), TextIn(LANGUAGE_JA, TX_GO_ON));
    Then({ESC});
    RunTo(40);
    EXPECT_NE(ReadFile(home + "/quillmoor/settings").find("language ja\n"), std::string::npos);
}

// P in a stage: a small menu; Escape in Options backs out to it, P goes on; "Back to the
// title" leaves the stage as Escape does.
TEST_F(LiveGame, ThePauseMenuGoesOnOpensOptionsAndGoesBackToTheTitle)
{
    HeadlessDevice *dev = AsHeadless(device);
    Then({ENTER});
    RunTo(200);
    int presentedBefore = dev->framesPresented;
    // Options, then Escape: back to the pause menu, not to the title; P goes on.
    Then({'P', DOWN, ENTER, ESC, 'P'});
    RunTo(230);
    EXPECT_EQ(dev->framesPresented - presentedBefore - 30, 7) << "passes paused";
    EXPECT_EQ(OverlayNow().menu, MENU_NONE);
    EXPECT_TRUE(OverlayInStage()) << "Escape in Options left the stage";
    Then({'P', DOWN, DOWN, DOWN, ENTER});
    RunTo(240);
    EXPECT_FALSE(OverlayInStage()) << "Back to the title did not leave the stage";
    EXPECT_EQ(frameCount, 240) << "leaving the stage quit the game";
}

} // namespace
