// x11_errors_test.cpp -- which X errors the game lives through
// gtest before Xlib, whose macros (None, Bool) would rename gtest's own.
// clang-format off
#include <gtest/gtest.h>
#include <X11/Xlib.h>
// clang-format on
#include <cstdlib>

#include "platform/sdl/x11_screen.h"

static int earlierCalls;
static int CountError(Display *, XErrorEvent *)
{
    earlierCalls++;
    return 0;
}

// A window id no client has made: every request naming it fails with BadWindow.
static const Window kGone = 0x1fffff;

TEST(X11Errors, AMessageToAVanishedWindowPassesAndOtherErrorsKeepTheirCourse)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    Display *d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    XSetErrorHandler(CountError); // stands for Xlib's own, which would end the test
    X11SurviveVanishedWindows();
    X11SurviveVanishedWindows(); // twice must not make it its own earlier handler

    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = kGone;
    e.xclient.format = 32;
    XSendEvent(d, kGone, False, NoEventMask, &e);
    XSync(d, False);
    EXPECT_EQ(earlierCalls, 0) << "the message to a vanished window reached the earlier handler";

    XMapWindow(d, kGone);
    XSync(d, False);
    EXPECT_EQ(earlierCalls, 1) << "another error did not take its course";
    XCloseDisplay(d);
}

// SDL sends its wakeup messages on a second connection of its own, and closes it as its
// video ends, after putting back the X error handler it found at its start: an error for
// a message to a box just closed comes in then, and must not end the game at its exit.
TEST(X11Errors, AMessageToAVanishedWindowPassesWhenSDLsVideoEnds)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    XSetErrorHandler(CountError);
    earlierCalls = 0;
    X11SurviveVanishedWindows(); // as the game starts its video
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    Display *d = XOpenDisplay(nullptr); // stands for SDL's second connection
    ASSERT_NE(d, nullptr);
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = kGone;
    e.xclient.format = 32;
    XSendEvent(d, kGone, False, NoEventMask, &e);
    XFlush(d);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    XSync(d, False);
    EXPECT_EQ(earlierCalls, 0) << "the handler SDL put back let the error end the game";
    XCloseDisplay(d);
}
