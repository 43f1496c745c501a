// ghost.h -- the best run's dragon, translucent, beside the player's
#pragma once

#include <cstdint>

#include "core/math.h"

// The dragon in one frame of a run, as the ghost draws it again: its place, its heading
// matrix's cosine and sine, its oscillators (wing and bow in half degrees).
struct GhostFrame {
    Vec3 pos;
    float cosHeading, sinHeading;
    int8_t tail, wing2, leg, sway;
    uint8_t bow2;
};

// The ghost of the frame about to run, null for none; set before each frame.
void GhostShow(const GhostFrame *frame);
// Drawn with the stage, after everything solid: the dragon's meshes as the frame set by
// GhostShow places them. It reads the game and changes nothing of it.
void DrawGhost();
