// controller_test.cpp -- a controller's sticks and buttons as the keys the game polls
#include <SDL.h>
#include <gtest/gtest.h>
#include <string>

#include "platform/sdl/controller.h"
#include "platform/window.h"

namespace {

const struct {
    int vk;
    const char *name;
} keys[] = {{VK_RETURN, "RETURN"}, {VK_ESCAPE, "ESCAPE"}, {VK_LEFT, "LEFT"}, {VK_UP, "UP"},
            {VK_RIGHT, "RIGHT"},   {VK_DOWN, "DOWN"},     {VK_A, "A"},       {VK_D, "D"},
            {VK_S, "S"},           {VK_W, "W"},           {VK_X, "X"},       {VK_Z, "Z"}};

std::string Held(const PadState &p)
{
    std::string s;
    for (const auto &k : keys)
        if (PadHoldsKey(p, k.vk))
            s += (s.empty() ? "" : " ") + std::string(k.name);
    return s;
}

PadState Pad()
{
    return PadState{};
}
PadState Left(int x, int y)
{
    PadState p{};
    p.leftX = x;
    p.leftY = y;
    return p;
}
PadState Right(int x, int y)
{
    PadState p{};
    p.rightX = x;
    p.rightY = y;
    return p;
}

TEST(PadMapping, SticksDpadAndButtonsHoldTheirKeys)
{
    PadState dpad = Pad(), buttons = Pad(), west = Pad(), mixed = Left(0, -32768);
    dpad.dpadUp = dpad.dpadRight = true;
    buttons.south = buttons.east = buttons.start = buttons.back = true;
    west.west = true;
    mixed.dpadDown = true; // stick up, d-pad down: both held, the game decides
    mixed.rightX = 32767;
    struct {
        const char *what;
        PadState pad;
        const char *held;
    } cases[] = {
        {"at rest", Pad(), ""},
        {"drift inside the dead zone", Left(7000, -3000), ""},
        {"right stick drift", Right(-5000, 5000), ""},
        {"just past the dead zone", Left(0, -8100), "UP"},
        {"left stick full left", Left(-32768, 0), "LEFT"},
        {"left stick down", Left(0, 32767), "DOWN"},
        {"left stick diagonal", Left(20000, -20000), "UP RIGHT"},
        {"nearly straight up stays up", Left(6000, -30000), "UP"},
        {"right stick up tilts up", Right(0, -30000), "W"},
        {"right stick down tilts down", Right(0, 30000), "S"},
        {"right stick left swings", Right(-30000, 0), "A"},
        {"right stick right swings", Right(30000, 1000), "D"},
        {"d-pad", dpad, "UP RIGHT"},
        {"south jumps, east fires, start, back", buttons, "RETURN ESCAPE X Z"},
        {"west fires too", west, "Z"},
        {"both sticks and the d-pad", mixed, "UP DOWN D"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Held(c.pad), c.held) << c.what;
}

// A virtual controller plugged in and out while the controllers are open.
TEST(Controllers, VirtualControllerIsOpenedOnPlugInAndClosedOnUnplug)
{
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ControllersStart();
    int before = ControllerCount();
    auto pump = [] {
        SDL_Event e;
        SDL_PumpEvents();
        while (SDL_PollEvent(&e))
            ControllerEvent(e);
    };
    for (int round = 0; round < 2; round++) {
        int index =
            SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                      SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index < 0) {
            ControllersStop();
            GTEST_SKIP() << "no virtual joysticks here: " << SDL_GetError();
        }
        pump();
        ASSERT_EQ(ControllerCount(), before + 1) << "round " << round;
        SDL_Joystick *stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
        ASSERT_NE(stick, nullptr);
        EXPECT_FALSE(ControllerKeyDown(VK_UP));

        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -30000);
        SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
        pump();
        EXPECT_TRUE(ControllerKeyDown(VK_UP)) << "round " << round;
        EXPECT_TRUE(ControllerKeyDown(VK_X)) << "round " << round;
        EXPECT_FALSE(ControllerKeyDown(VK_DOWN));

        SDL_JoystickDetachVirtual(index);
        pump();
        EXPECT_EQ(ControllerCount(), before) << "round " << round;
        EXPECT_FALSE(ControllerKeyDown(VK_UP)) << "an unplugged controller still walks";
    }
    ControllersStop();
    EXPECT_EQ(ControllerCount(), 0);
}

} // namespace
