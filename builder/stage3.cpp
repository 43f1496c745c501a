// stage3.cpp -- the workshop: timber and iron, the box stacks and the hanging block
#include "builder/layout.h"

void Stage3Layout(Layout &l)
{
    l.surfaces = {{"plank_floor", "timber_wall", "timber_wall"},
                  {"plank_floor", "timber_wall", "plank_floor"},
                  {"iron_plate", "iron_plate", "iron_plate"},
                  {"exit_dark", "exit_dark", "exit_dark"}};
    enum { Timber, Floor, Iron, Exit };
    const float top = 40;

    // Walls rise to 26, 10 above the door landing, so no wall top is ever in reach.
    AddBox(l, -50, 44, -1, 26, -46, 42, Timber);
    CarveBox(l, -48, 30, 0, top, -26, 40.5f); // the hall floor at 0
    CarveBox(l, -6, 40, 8, top, -44, -26);    // south balcony at 8, start (2, 8, -30)

    // East: a corridor at 8 runs north from the balcony over the shaft to the door stair.
    CarveBox(l, 32, 40, 8, top, -26, 26);
    AddBox(l, 18, 42, -1, 26, 26, 42, Timber); // the north-east landing block ...
    CarveBox(l, 20, 40, 16, top, 26, 40.5f);   // ... with its floor at 16
    AddBox(l, 32, 40, 7.5f, 8, -26, 10, Iron); // the iron bridge deck
    CarveBox(l, 32, 40, 0, 7.5f, -24, -10);    // the shaft under it, floor at 0
    // Holes exactly the size of the stacks: wooden boxes at (34, 0, -22), (38, 0, -22) and
    // (36, 0, -8), each 4 wide, with two metal boxes on it reaching up to 12.
    CarveBox(l, 32, 40, 0, 8, -24, -20);
    CarveBox(l, 34, 38, 0, 8, -10, -6);
    AddBox(l, 32, 34, 0, 26, -10, -6, Timber); // the bridge narrows to the third stack
    AddBox(l, 38, 40, 0, 26, -10, -6, Timber);
    CarveBox(l, 30, 32, 0, 7.5f, -19, -11); // the way into the shaft from the hall
    AddStair(l, 32, 40, 10, 26, RiseNorth, 8, 16, Floor, 1);

    // The door (28, 16, 41.1), a dark corridor at 16 beyond it.
    CarveBox(l, 22, 34, 16, 24, 40.5f, 42);
    AddBox(l, 20, 36, 26, 33, 40.5f, 42, Timber);
    AddBox(l, 21, 35, -1, 26, 42, 61, Exit);
    CarveBox(l, 22, 34, 16, top, 42, 60);

    // West: platform at 3 (low stairs from the hall), the block's landing spot, 5 x 5 at
    // (-34, 0, 2) between the platform and the west balcony at 7, and the stair from the
    // balcony up to the gallery at 12 with candle 1 at (-16, 12, -4).
    AddBox(l, -48, -28, -1, 7, -14, -0.5f, Floor);  // west balcony
    AddBox(l, -18, -8, -1, 12, -14, 2, Floor);      // west gallery
    AddBox(l, -42, -26, -1, 3, 4.5f, 14.5f, Floor); // platform
    AddStair(l, -26, -20, 4.5f, 14.5f, RiseWest, 0, 3, Floor, 2, true, true);
    AddStair(l, -28, -18, -14, -4, RiseEast, 7, 12, Floor, 2, true, true);
    l.flights.back().base = 0;

    // Stairs from the south balcony down to the hall, right in front of the start.
    AddStair(l, -3, 7, -26, -10, RiseSouth, 0, 8, Floor, 1, true, true);

    // Posts of the hall on iron plinths too high to climb, clear of every route.
    const float posts[][2] = {{-10, 22}, {8, 22}, {8, 6}, {-4, 34}};
    for (const auto &p : posts) {
        AddBox(l, p[0] - 1, p[0] + 1, 0, 26, p[1] - 1, p[1] + 1, Timber);
        AddBox(l, p[0] - 1.5f, p[0] + 1.5f, 0, 3.5f, p[1] - 1.5f, p[1] + 1.5f, Iron);
    }
}
