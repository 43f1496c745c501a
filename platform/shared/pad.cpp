// pad.cpp -- a controller's sticks and buttons as the inputs the key map binds
#include <cmath>

#include "platform/keys.h"

// Which way a stick leans, in eight sectors: past the dead zone, an axis counts when
// it carries more than sin 22.5 degrees of the lean, so diagonals hold two inputs.
static bool Leans(int x, int y, int dx, int dy)
{
    double mag = std::sqrt((double)x * x + (double)y * y);
    if (mag < kStickDeadZone)
        return false;
    double along = dx ? (double)x * dx : (double)y * dy;
    return along > 0.38268343 * mag;
}

bool PadHolds(const PadState &p, int input)
{
    switch (input) {
    case PAD_SOUTH:
        return p.south;
    case PAD_EAST:
        return p.east;
    case PAD_WEST:
        return p.west;
    case PAD_NORTH:
        return p.north;
    case PAD_START:
        return p.start;
    case PAD_BACK:
        return p.back;
    case PAD_DPAD_UP:
        return p.dpadUp;
    case PAD_DPAD_DOWN:
        return p.dpadDown;
    case PAD_DPAD_LEFT:
        return p.dpadLeft;
    case PAD_DPAD_RIGHT:
        return p.dpadRight;
    case PAD_LEFT_STICK_UP:
        return Leans(p.leftX, p.leftY, 0, -1);
    case PAD_LEFT_STICK_DOWN:
        return Leans(p.leftX, p.leftY, 0, 1);
    case PAD_LEFT_STICK_LEFT:
        return Leans(p.leftX, p.leftY, -1, 0);
    case PAD_LEFT_STICK_RIGHT:
        return Leans(p.leftX, p.leftY, 1, 0);
    case PAD_RIGHT_STICK_UP:
        return Leans(p.rightX, p.rightY, 0, -1);
    case PAD_RIGHT_STICK_DOWN:
        return Leans(p.rightX, p.rightY, 0, 1);
    case PAD_RIGHT_STICK_LEFT:
        return Leans(p.rightX, p.rightY, -1, 0);
    case PAD_RIGHT_STICK_RIGHT:
        return Leans(p.rightX, p.rightY, 1, 0);
    }
    return false;
}
