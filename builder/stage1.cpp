// stage1.cpp -- the hall of candles: a flat stone labyrinth, the first lesson
#include "builder/layout.h"

void Stage1Layout(Layout &l)
{
    l.surfaces = {{"stone_floor", "stone_wall", "stone_wall"},
                  {"exit_dark", "exit_dark", "exit_dark"}};
    enum { Stone, Exit };

    // Solid stone, walls 10 high, into which the corridors are cut down to the floor.
    AddBox(l, -44, 44, -1, 10, -44, 42, Stone);
    const float corridors[][4] = {
        // x0, x1, z0, z1
        {-6, 6, -42, -20},    // start room; the dragon starts at (0, -30) facing north
        {-40, -6, -32, -22},  // a tempting way west ...
        {-40, -28, -22, -8},  // ... that ends blind
        {-6, 40, -20, -8},    // the way on runs east
        {16, 28, -42, -20},   // side room, dead end
        {28, 40, -8, 14},     // north along the east side
        {28, 40, 14, 36},     // dead end up the east side
        {-40, 40, 2, 14},     // the long corridor back west
        {-4, 8, 14, 19},      // a niche under the court wall
        {-40, -28, 14, 38},   // north along the west side
        {-28, -24, 26, 36},   // the court's west entrance
        {-24, 24, 22, 40.5f}, // the court of the candles, (12, 0, 35) and (-12, 0, 35)
    };
    for (const auto &c : corridors)
        CarveBox(l, c[0], c[1], 0, 12, c[2], c[3]);

    // The door (0, 0, 41.1) fills an opening 12 wide and 8 high in the north wall; the wall
    // above it stands higher so the risen door slides out of sight.
    CarveBox(l, -6, 6, 0, 8, 40.5f, 42);
    AddBox(l, -8.5f, 8.5f, 10, 17, 40.5f, 42, Stone);
    // Towers either side of the door make a gatehouse of it.
    AddBox(l, -8.5f, -6, 0, 17, 38.5f, 40.5f, Stone);
    AddBox(l, 6, 8.5f, 0, 17, 38.5f, 40.5f, Stone);

    // A dark corridor beyond the door for the fade-out.
    AddBox(l, -7, 7, -1, 10, 42, 61, Exit);
    CarveBox(l, -6, 6, 0, 12, 42, 60);
}
