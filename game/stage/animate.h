// animate.h -- the dragon's oscillators, its matrices, footsteps and the music poll
#pragma once

#include "stage/dragon.h"

// The dragon's body as the animation places it: where it stands and faces, the breath's
// bow and the oscillators. The ghost draws the best run's dragon from the same.
struct DragonPose {
    Vec3 pos;
    Mat4 heading; // the heading matrix, a turn about y
    float bow;    // degrees
    int tail, leg, sway;
    float wing;
};
// The body's world matrix and its parts' matrices, body-local.
struct DragonParts {
    Mat4 body, tail, rWing, lWing, rFoot, lHand, lFoot, rHand, head, jaw;
};
void PoseDragon(const DragonPose &pose, DragonParts *parts);

void MusicPoll();
void PlayFootsteps();
void AnimateDragon();
