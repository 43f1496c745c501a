// stage2.cpp -- the terraces: sandstone floors at 0, 8 and 12
#include "builder/layout.h"

void Stage2Layout(Layout &l)
{
    l.surfaces = {{"sand_floor", "sand_wall", "sand_wall"},
                  {"sand_floor", "sand_wall", "sand_floor"},
                  {"exit_dark", "exit_dark", "exit_dark"}};
    enum { Rock, Terrace, Exit };
    const float top = 30; // above everything: carving cuts through to the sky

    // Sandstone 22 high: walls stand 10 above the highest terrace, so no wall top can be
    // reached, not even after a fall-out puts the dragon back at 15.
    AddBox(l, -44, 44, -1, 22, -44, 42, Rock);
    const float ground[][4] = {
        {-10, 10, -40, -22}, // start room, start (0, 0, -30)
        {-5, 5, -22, -6},    // north to the court
        {-20, 8, -6, 14},    // the court, candle 1 at (-6, 0, 6)
        {-34, -20, -6, 4},   // west out of the court
        {-34, -24, 4, 28},   // the slope corridor
        {10, 16, -36, -26},  // east from the start room ...
        {16, 34, -40, -22},  // ... to a room with a pit
    };
    for (const auto &c : ground)
        CarveBox(l, c[0], c[1], 0, top, c[2], c[3]);
    CarveBox(l, 21, 29, -2, top, -35, -27); // the pit: no floor, out of the world

    // Floors at 8 (map slot 1): the walk from the top of the slope, and the door landing.
    AddBox(l, -34, -12, -1, 8, 28, 38, Terrace, 1);
    CarveBox(l, -34, -12, 8, top, 28, 38);
    AddBox(l, -6, 16, -1, 8, 26, 40.5f, Terrace, 1);
    CarveBox(l, -6, 16, 8, top, 26, 40.5f);
    // The gap between them, 6 wide, to be jumped; it drops out of the world.
    CarveBox(l, -12, -6, -2, top, 28, 38);
    // The terrace at 12 (map slot 2) over the court, candle 2 at (4, 12, 18).
    AddBox(l, -6, 16, -1, 12, 14, 26, Terrace, 2);
    CarveBox(l, -6, 16, 12, top, 14, 26);

    // A plain slope 0 -> 8 up from the court, a stair of low steps 8 -> 12 onto the terrace.
    AddRamp(l, -34, -24, 4, 28, RiseNorth, 0, 8, Terrace, 1);
    AddStair(l, 6, 16, 26, 34, RiseSouth, 8, 12, Terrace, 1, true, false);

    // The door (0, 8, 41.1) in the north wall; the floor at 8 runs on through it.
    CarveBox(l, -6, 6, 8, 16, 40.5f, 42);
    AddBox(l, -8, 8, 22, 25, 40.5f, 42, Rock);
    AddBox(l, -7, 7, -1, 22, 42, 61, Exit);
    CarveBox(l, -6, 6, 8, top, 42, 60);
}
