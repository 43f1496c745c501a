// lights.h -- the device's four lights: the sun, the two candles and the fire breath
#pragma once

#include "platform/gfx.h"

extern Light candleLight1, fireLight, candleLight2; // lights 1, 2 and 3; the stage moves them

void SetUpLights(); // fills the records from the candle matrices and stores all four
