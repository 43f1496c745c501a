// animate.h -- the dragon's oscillators, its matrices, footsteps and the music poll
#pragma once

#include "stage/dragon.h"

void MusicPoll();
void PlayFootsteps();
void AnimateDragon();
