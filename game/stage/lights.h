// lights.h -- the device's four lights: the sun, the two candles and the fire breath
#pragma once

#include "platform/gfx.h"

void SetUpLights(); // fills the records from the candle matrices and stores all four
