// gfx_defaults.h -- the device's render states before the game sets any
#pragma once

#include "platform/gfx.h"

// The classic device defaults: depth on, no blending, counter-clockwise culling.
inline void DefaultRenderStates(uint32_t rs[RS_COUNT])
{
    rs[RS_ZENABLE] = 1;
    rs[RS_ZWRITEENABLE] = 1;
    rs[RS_ALPHABLENDENABLE] = 0;
    rs[RS_SRCBLEND] = BLEND_ONE;
    rs[RS_DESTBLEND] = BLEND_ZERO;
    rs[RS_CULLMODE] = CULL_CCW;
    rs[RS_LIGHTING] = 1;
    rs[RS_SPECULARENABLE] = 0;
    rs[RS_AMBIENT] = 0;
    rs[RS_DIFFUSEMATERIALSOURCE] = MCS_MATERIAL;
}
