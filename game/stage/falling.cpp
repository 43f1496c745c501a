// falling.cpp -- the metal stacks and the hanging block of stage 3
#include "stage/falling.h"

#include "audio/sound.h"
#include "stage/setup.h"

float metalBoxSpeed[6];

static const float kGravity = 0.02f;

void UpdateFallingBlocks()
{
    // Resting boxes keep falling by a step and are put back: they stay exactly at 0 and 4.
    for (int k = 0; k < 3; k++) {
        if (woodBoxGone[k] != 1)
            continue;
        for (int j = 0; j < 2; j++) {
            int i = 2 * k + j;
            float rest = (float)(4 * j);
            metalBoxSpeed[i] += kGravity;
            metalBoxPos[i].y -= metalBoxSpeed[i];
            if (metalBoxPos[i].y < rest) {
                metalBoxPos[i].y = rest;
                metalBoxSpeed[i] = 0;
            }
            metalBoxWorld[i] = MatrixScaling(8, 8, 8) * MatrixTranslation(metalBoxPos[i]);
        }
    }

    if (ropeBurnt == 1) {
        fallBlockSpeed += kGravity;
        fallBlockPos.y -= fallBlockSpeed;
        if (fallBlockPos.y < 0) {
            if ((double)fallBlockSpeed > 0.2)
                Play(sndBfall); // only a hard landing thuds
            fallBlockSpeed = 0;
            fallBlockPos.y = 0;
        }
        fallBlockWorld = MatrixScaling(8, 8, 8) * MatrixTranslation(fallBlockPos);
    }
}
