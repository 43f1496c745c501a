// reach.h -- where the dragon can get to: a flood over the stage's floors by walking,
// stepping up and jumping, with the heights and ranges that the movement rules allow
#pragma once

#include "geometry.h"

struct ReachRules {
    double stepUp;       // a floor this much above the feet is walked onto
    double jumpUp;       // a ledge this much above the take-off can be jumped onto
    double jumpRange;    // at most this far across; 0: as far as a fluttering glide carries
    bool glideOverWalls; // the flight may pass anywhere below the top of the jump
};
// What the player can surely do: low steps, jumps of 2 up and 8 across over clear space.
extern const ReachRules surely;
// All the movement rules could ever allow: 1 up by walking, 2.75 up by jumping (the wall
// rays at feet + 0.2 just clear the ledge), the longest fluttering glide, over any wall
// lower than the top of the jump.
extern const ReachRules atMost;

struct ReachMap {
    double x0, z0, step;
    int nx, nz;
    std::vector<std::vector<double>> floors; // per column
    std::vector<std::vector<double>> tops;   // per column: the next face above each floor
    std::vector<std::vector<char>> reached;
};

void BuildReachMap(const WorldStage &w, ReachMap &r);
void Flood(ReachMap &r, const ReachRules &rules, double x, double y, double z);
// True when a reached floor lies within 0.75 horizontally and 0.1 vertically of the point.
bool Reached(const ReachMap &r, double x, double y, double z);
