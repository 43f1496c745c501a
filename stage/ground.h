// ground.h -- ground contact, landing, tilt and the shadow
#pragma once

#include "platform/math.h"

extern Mat4 shadowWorld;

void UpdateGroundContact();
