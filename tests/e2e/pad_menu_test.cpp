// pad_menu_test.cpp -- a controller's button rebound through Options with a virtual
// controller, in the real SDL window of this process, and played after a restart
//
// SDL's virtual controllers live in the process that makes them, so the game runs here,
// on the desktop's backends, and a window backend wrapped around SDL's presses the
// controller's buttons pass by pass as a player would.
#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "overlay/settings.h"
#include "platform/backends.h"
#include "platform/gl/gl_device.h"
#include "platform/keys.h"
#include "platform/openal/openal_sound.h"
#include "platform/sdl/sdl_window.h"
#include "platform/window.h"
#include "shell/loop.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "stage/dragon.h"
#include "tests/own_x.h"
#include "tests/temp_folder.h"
#include "tests/test_files.h"

namespace {

struct Press {
    long pass;
    int button; // an SDL_GameControllerButton, -1 to plug the controller in
};

// The SDL window, with a virtual controller pressed as the script says; a press holds its
// button for two passes. At `jumpWatch` passes it notes whether the dragon's jump latched.
struct PadWindow : Window {
    Window *sdl = SdlWindowBackend();
    std::vector<Press> script;
    long pass = 0, last = 0;
    int index = -1;
    SDL_Joystick *stick = nullptr;
    std::vector<long> watch;
    std::vector<bool> jumped;

    bool Create(bool fs, const char *caption) override { return sdl->Create(fs, caption); }
    void Destroy() override
    {
        if (index >= 0)
            SDL_JoystickDetachVirtual(index);
        index = -1;
        stick = nullptr;
        sdl->Destroy();
    }
    bool PumpEvents() override
    {
        pass++;
        for (long w : watch)
            if (w == pass)
                jumped.push_back(dragon.jumpLatch == 1);
        for (const Press &p : script) {
            if (p.button < 0 && p.pass == pass) {
                index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                                  SDL_CONTROLLER_AXIS_MAX,
                                                  SDL_CONTROLLER_BUTTON_MAX, 0);
            } else if (p.button >= 0 && stick && (p.pass == pass || p.pass + 2 == pass)) {
                SDL_JoystickSetVirtualButton(stick, p.button, p.pass == pass);
            }
        }
        bool closed = sdl->PumpEvents();
        if (index >= 0 && !stick)
            stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
        return closed || pass >= last;
    }
    int ControllerCount() override { return sdl->ControllerCount(); }
    int AskYesNo(const char *c, const char *t) override { return sdl->AskYesNo(c, t); }
    void ShowError(const char *c, const char *t) override { sdl->ShowError(c, t); }
    void UseTexts(const WindowTexts &t) override { sdl->UseTexts(t); }
    bool CanSwitchScreen() override { return sdl->CanSwitchScreen(); }
    bool Fullscreen() override { return sdl->Fullscreen(); }
    void SetFullscreen(bool on) override { sdl->SetFullscreen(on); }
    const char *Language() override { return "en"; }
};

// One of the player's own games on the desktop's backends, to the script's last pass.
void Play(PadWindow *w)
{
    Options opt;
    opt.display = DISPLAY_WINDOW;
    opt.live = opt.overlays = opt.pauseKey = true;
    Backends b = {w, CreateGLDevice, OpenALSoundOpen};
    int code = StartUp(opt, b);
    if (code != 0) {
        GTEST_SKIP() << "the game did not start here (no OpenGL 3.3?)";
    }
    LoopSetPausing(true, false); // a test window need not keep the focus
    EXPECT_EQ(RunLoop(), 0);
    ShutDown();
}

TEST(PadMenu, AButtonReboundThroughOptionsIsKeptAndAfterARestartItJumpsAndTheOldOneDoesNot)
{
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    TempFolder scratch("qm_pad_");
    std::string home = scratch.path;
    ASSERT_FALSE(home.empty());
    // An X server of the test's own: no other test's window takes the focus or the keys.
    OwnX x;
    ASSERT_TRUE(StartOwnX(&x, 1024, 768, home + "/xvfb.txt"))
        << "Xvfb did not start: " << ReadFile(home + "/xvfb.txt");
    setenv("DISPLAY", x.display.c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SdlQuietMessageBoxes(true);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(QM_GAME_DIR), 0);

    // North opens Options; down past the eight rows above Keys, south; down to Jump, south;
    // west binds it; east backs out twice.
    const int N = SDL_CONTROLLER_BUTTON_Y, S = SDL_CONTROLLER_BUTTON_A, W = SDL_CONTROLLER_BUTTON_X,
              E = SDL_CONTROLLER_BUTTON_B, D = SDL_CONTROLLER_BUTTON_DPAD_DOWN,
              START = SDL_CONTROLLER_BUTTON_START;
    PadWindow first;
    first.script.push_back({10, -1});
    long at = 40;
    for (int b : {N, D, D, D, D, D, D, D, D, S, D, D, D, D, S, W, E, E}) {
        first.script.push_back({at, b});
        at += 6;
    }
    first.last = at + 30;
    Play(&first);
    std::string kept = ReadFile(home + "/quillmoor/settings");
    EXPECT_NE(kept.find("pad_jump west\n"), std::string::npos) << kept;

    // The next game: Start, into stage 1, then south (the old jump) and west (the new).
    PadWindow second;
    second.script = {{10, -1}, {40, START}, {400, S}, {600, W}};
    second.watch = {404, 604};
    second.last = 700;
    Play(&second);
    ASSERT_EQ(second.jumped.size(), 2u);
    EXPECT_FALSE(second.jumped[0]) << "the old button still jumps";
    EXPECT_TRUE(second.jumped[1]) << "the new button does not jump";

    EXPECT_EQ(chdir(cwd), 0);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
}

} // namespace
