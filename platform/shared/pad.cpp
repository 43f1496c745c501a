// pad.cpp -- the controller mapping shared by every platform
#include "platform/shared/pad.h"

#include <cmath>

#include "platform/window.h"

// Which way a stick leans, in eight sectors: past the dead zone, an axis counts when
// it carries more than sin 22.5 degrees of the lean, so diagonals hold two keys.
static bool Leans(int x, int y, int dx, int dy)
{
    double mag = std::sqrt((double)x * x + (double)y * y);
    if (mag < kStickDeadZone)
        return false;
    double along = dx ? (double)x * dx : (double)y * dy;
    return along > 0.38268343 * mag;
}

bool PadHoldsKey(const PadState &p, int vk)
{
    switch (vk) {
    case VK_UP:
        return p.dpadUp || Leans(p.leftX, p.leftY, 0, -1);
    case VK_DOWN:
        return p.dpadDown || Leans(p.leftX, p.leftY, 0, 1);
    case VK_LEFT:
        return p.dpadLeft || Leans(p.leftX, p.leftY, -1, 0);
    case VK_RIGHT:
        return p.dpadRight || Leans(p.leftX, p.leftY, 1, 0);
    case VK_W:
        return Leans(p.rightX, p.rightY, 0, -1);
    case VK_S:
        return Leans(p.rightX, p.rightY, 0, 1);
    case VK_A:
        return Leans(p.rightX, p.rightY, -1, 0);
    case VK_D:
        return Leans(p.rightX, p.rightY, 1, 0);
    case VK_X:
        return p.south;
    case VK_Z:
        return p.east || p.west;
    case VK_RETURN:
        return p.start;
    case VK_ESCAPE:
        return p.back;
    }
    return false;
}
