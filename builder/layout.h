// layout.h -- stages described as data: solid blocks carved into rooms, ramps and stairs
//
// A stage is a list of axis-aligned blocks applied in order: an Add fills its box with
// solid of a given surface and map slot, a Carve empties it. Where the last block over a
// point is an Add, that point is solid. The builder emits the boundary between solid and
// empty as level floors and exactly vertical walls, merged into large rectangles. Ramps
// and stairs are laid on top as slopes; stair risers lean back so the game's wall probes,
// which count only exactly vertical faces, never take them for walls.
// All coordinates are world units (y up, +z north), on multiples of 0.5.
#pragma once

#include <string>
#include <vector>

#include "builder/xmesh.h"

struct Surface {
    std::string floor; // texture of level faces that are walked on
    std::string wall;  // texture of vertical faces and undersides
    std::string cap;   // texture of a block's own top face (wall tops, or floor again)
};

enum BlockOp { Add, Carve };

struct Block {
    BlockOp op;
    float x0, x1, y0, y1, z0, z1;
    int surface; // index into Layout::surfaces (Add only)
    int slot;    // map slot 0..2 whose mesh gets its faces (Add only)
};

// A ramp (stepRise 0) or a stair over the footprint, rising from h0 to h1 toward `rise`.
enum RiseDir { RiseEast, RiseWest, RiseNorth, RiseSouth };

struct Flight {
    float x0, x1, z0, z1;
    RiseDir rise;
    float h0, h1;
    float stepRise;         // 0 for a plain ramp
    float stepRiser;        // horizontal run of a leaning riser
    float stepTread;        // level run of a tread
    float base;             // height of the floor under it: the sides go down to it
    bool sideLow, sideHigh; // draw the open side at the lower / higher cross coordinate
    int surface;
    int slot;
};

struct Layout {
    std::vector<Surface> surfaces;
    std::vector<Block> blocks;
    std::vector<Flight> flights;
};

void AddBox(Layout &l, float x0, float x1, float y0, float y1, float z0, float z1, int surface,
            int slot = 0);
void CarveBox(Layout &l, float x0, float x1, float y0, float y1, float z0, float z1);
void AddRamp(Layout &l, float x0, float x1, float z0, float z1, RiseDir rise, float h0, float h1,
             int surface, int slot, bool sideLow = false, bool sideHigh = false);
// A stair of steps 0.5 high: a leaning riser of 0.5 and a tread of 0.5 each.
void AddStair(Layout &l, float x0, float x1, float z0, float z1, RiseDir rise, float h0, float h1,
              int surface, int slot, bool sideLow = false, bool sideHigh = false);

// Builds the mesh of each map slot in world units (the caller scales by 1/8).
void BuildLayoutMeshes(const Layout &l, XMeshData slots[3]);

// The three stages.
void Stage1Layout(Layout &l);
void Stage2Layout(Layout &l);
void Stage3Layout(Layout &l);
