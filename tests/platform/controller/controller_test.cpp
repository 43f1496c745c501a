// controller_test.cpp -- SDL's controllers, their sticks and buttons reported as they move
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/keys.h"
#include "platform/sdl/controller.h"

namespace {

// A virtual controller plugged in and out while the controllers are open.
TEST(Controllers, VirtualControllerIsOpenedOnPlugInReportsEveryPressAndIsClosedOnUnplug)
{
    // There is no focused window here, and without this hint SDL may drop joystick events in the
    // background.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ControllersStart();
    // Real controllers may be plugged in on this machine, so later counts are compared with this
    // one, not with zero.
    int before = ControllerCount();
    auto pump = [] {
        SDL_Event e;
        SDL_PumpEvents();
        while (SDL_PollEvent(&e))
            ControllerEvent(e);
    };
    // The second round shows that unplugging leaves nothing behind that spoils the next plug-in.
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
        // SDL finds a joystick by instance id only once it is open, so a non-null result also
        // shows that the plug-in event opened it.
        SDL_Joystick *stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
        ASSERT_NE(stick, nullptr);
        EXPECT_FALSE(KeysSample(GAME_WALK_UP));

        // SDL's vertical axis is negative upwards.
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -30000);
        SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
        pump();
        EXPECT_TRUE(KeysSample(GAME_WALK_UP)) << "round " << round;
        EXPECT_TRUE(KeysSample(GAME_JUMP)) << "round " << round;
        EXPECT_FALSE(KeysSample(GAME_WALK_DOWN));
        // Exactly 1 in the second round too: presses taken in the first must not be counted again.
        EXPECT_EQ(KeysTakePresses(GAME_JUMP), 1) << "round " << round;

        // Pressed and let go of within one pump: SDL's state has forgotten it, its
        // events have not.
        SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_START, 1);
        // Makes SDL notice the press and queue its event; without it the release would overwrite
        // the state before anything had seen the button down.
        SDL_JoystickUpdate();
        SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_START, 0);
        pump();
        EXPECT_EQ(KeysTakePresses(GAME_STAGE_PAUSE), 1) << "round " << round;

        // The stick is still pushed up at this point, so the walk key can only go off through the
        // unplugging itself.
        SDL_JoystickDetachVirtual(index);
        pump();
        EXPECT_EQ(ControllerCount(), before) << "round " << round;
        EXPECT_FALSE(KeysSample(GAME_WALK_UP)) << "an unplugged controller still walks";
    }
    ControllersStop();
    EXPECT_EQ(ControllerCount(), 0);
}

} // namespace
