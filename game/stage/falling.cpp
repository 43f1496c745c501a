// falling.cpp -- the metal stacks and the hanging block of stage 3
#include "stage/falling.h"

#include "audio/sound.h"
#include "stage/setup.h"

WorkshopState workshop;

static const float kGravity = 0.02f;

void UpdateFallingBlocks()
{
    // Resting boxes keep falling by a step and are put back: they stay exactly at 0 and 4.
    for (int k = 0; k < 3; k++) {
        if (workshop.woodBoxGone[k] != 1)
            continue;
        for (int j = 0; j < 2; j++) {
            int i = 2 * k + j;
            float rest = (float)(4 * j);
            workshop.metalBoxSpeed[i] += kGravity;
            workshop.metalBoxPos[i].y -= workshop.metalBoxSpeed[i];
            if (workshop.metalBoxPos[i].y < rest) {
                workshop.metalBoxPos[i].y = rest;
                workshop.metalBoxSpeed[i] = 0;
            }
            workshop.metalBoxWorld[i] =
                MatrixScaling(8, 8, 8) * MatrixTranslation(workshop.metalBoxPos[i]);
        }
    }

    if (workshop.ropeBurnt == 1) {
        workshop.fallBlockSpeed += kGravity;
        workshop.fallBlockPos.y -= workshop.fallBlockSpeed;
        if (workshop.fallBlockPos.y < 0) {
            if ((double)workshop.fallBlockSpeed > 0.2)
                Play(sndBfall); // only a hard landing thuds
            workshop.fallBlockSpeed = 0;
            workshop.fallBlockPos.y = 0;
        }
        workshop.fallBlockWorld = MatrixScaling(8, 8, 8) * MatrixTranslation(workshop.fallBlockPos);
    }
}
