// candles.h -- candle burning state, flame spawning and the crackle
#pragma once

#include "core/math.h"
#include "platform/gfx.h"

struct Candle {
    int lit;     // burning: its flames are drawn, its light is on and it crackles
    Mat4 stand;  // where its stand is
    Light light; // device light 1 for the first candle, 3 for the second
    // Its flames, one spawned a frame into a free slot, lit or not (an unlit candle's slots
    // fill up and wait), aged as they are drawn: alive, age, rise, base matrix. A stage
    // start resets their ages and bases and keeps them alive.
    int flameAlive[16], flameFrame[16];
    Vec3 flameRise[16];
    Mat4 flameBase[16];
};
extern Candle candles[2]; // the stage's candle 1 and candle 2

void SpawnCandleFlames();
void CandleCrackle();
