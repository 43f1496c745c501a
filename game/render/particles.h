// particles.h -- drawing the fire breath and candle flame particles
#pragma once

// Draws the particles of the breath (stage/breath.h) and of the candles' flames
// (stage/candles.h) and ages them: each living particle moves on a frame and dies after 16.
void DrawParticles();
int GameRand(); // the C runtime's generator: state*214013+2531011, seed 1
