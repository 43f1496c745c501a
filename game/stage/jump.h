// jump.h -- jump, flutter, gravity and the fall-out
#pragma once

#include "stage/dragon.h"

void UpdateJump();
void ApplyFall();
void ClampToWorld();
