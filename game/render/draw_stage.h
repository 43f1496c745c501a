// draw_stage.h -- drawing a stage frame in its fixed order
#pragma once

// Draws what the stage update, the camera and the pendulum have placed. It writes only
// what it draws with: map 0's world matrix, the dragon's part matrices (turned into world
// matrices in place; the animation rebuilds them every frame) and the particles' ages.
void DrawStage();
