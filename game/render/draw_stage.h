// draw_stage.h -- drawing a stage frame in its fixed order
#pragma once

// Draws what the stage update, the camera and the pendulum have placed. It writes only
// what it draws with: map 0's world matrix, the dragon's part matrices (turned into world
// matrices in place; the animation rebuilds them every frame) and the particles' ages.
void DrawStage();
// How opaque the dragon is drawn: 1, and less once the camera comes closer to it than the
// dragon is tall (a drawing change only: the game's state is the same).
float DragonAlpha();
