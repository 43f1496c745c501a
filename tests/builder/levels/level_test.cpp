// The stages' geometry measured the way the game's probes see it.
#include <cmath>
#include <gtest/gtest.h>

#include "builder/props.h"
#include "geometry.h"

// Measures the three stages as built in memory: index limits, wall and floor slopes, coordinates,
// winding, door openings and texture density. Stage builds a world the first time it is asked for
// and keeps it, so the tests share one copy of each and get it read-only; n must be 1 to 3.
// FloorUnder and WallAlong turn RayHit into a floor height and a wall distance, with values for a
// miss that no expectation accepts. Many comparisons are exact, which works because the stage
// coordinates lie on half units.
static const WorldStage &Stage(int n)
{
    static WorldStage stages[3];
    static bool built[3];
    if (!built[n - 1]) {
        BuildWorldStage(n, stages[n - 1]);
        built[n - 1] = true;
    }
    return stages[n - 1];
}

TEST(Level, EveryMapSlotFitsSixteenBitIndices)
{
    // Stage 1 has to fill only slot 0, the one slot BuildWorldStage places in its world; the
    // others need all three.
    for (int n = 1; n <= 3; n++)
        for (int s = 0; s < (n == 1 ? 1 : 3); s++) {
            const XMeshData &m = Stage(n).slots[s];
            EXPECT_GT(m.tris.size(), 0u) << "stage " << n << " slot " << s;
            EXPECT_LE(m.verts.size(), 65535u) << "stage " << n << " slot " << s;
        }
}

// A face the probes see as horizontal-ish must be an exact wall, anything else a level
// floor or a ramp that rises along one axis.
TEST(Level, WallsAreExactlyVerticalAndFloorsLevelOrPlainRamps)
{
    for (int n = 1; n <= 3; n++)
        for (const WorldTri &t : Stage(n).tris) {
            // The normal has length 1, so a y part below 0.5 means a face steeper than 60 degrees.
            // Such a face must then have a y part of exactly zero.
            if (std::fabs(t.n[1]) < 0.5f) {
                ASSERT_EQ(t.n[1], 0.0f) << "stage " << n << ": a leaning wall at (" << t.p[0][0]
                                        << ", " << t.p[0][1] << ", " << t.p[0][2] << ")";
                ASSERT_TRUE(t.n[0] == 0.0f || t.n[2] == 0.0f)
                    << "stage " << n << ": a wall off the axes at (" << t.p[0][0] << ", "
                    << t.p[0][2] << ")";
            } else {
                // Both parts zero is a level floor, and one zero is a ramp along a single axis.
                ASSERT_TRUE(t.n[0] == 0.0f || t.n[2] == 0.0f)
                    << "stage " << n << ": a floor that tilts two ways at (" << t.p[0][0] << ", "
                    << t.p[0][2] << ")";
            }
        }
}

// Doubling turns a half unit into a whole number: 12.5 becomes 25 and passes, while 12.25 becomes
// 24.5 and differs from its floor, 24.
TEST(Level, WorldCoordinatesLieOnHalfUnits)
{
    for (int n = 1; n <= 3; n++)
        for (const WorldTri &t : Stage(n).tris)
            for (int k = 0; k < 3; k++)
                for (int a = 0; a < 3; a++)
                    ASSERT_EQ(t.p[k][a] * 2, std::floor(t.p[k][a] * 2))
                        << "stage " << n << " coordinate " << t.p[k][a];
}

// Drawn faces wind counter-clockwise seen from the side their normals point to: in the
// game's left-handed world the edge cross product then points against the normal.
static void ExpectWound(const XMeshData &m, const char *what)
{
    // A mesh without faces passes, since there is nothing to visit.
    for (size_t f = 0; f < m.tris.size() / 3; f++) {
        const XVert &a = m.verts[m.tris[3 * f]], &b = m.verts[m.tris[3 * f + 1]],
                    &c = m.verts[m.tris[3 * f + 2]];
        double e1[3] = {b.px - a.px, b.py - a.py, b.pz - a.pz};
        double e2[3] = {c.px - a.px, c.py - a.py, c.pz - a.pz};
        double cr[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                        e1[0] * e2[1] - e1[1] * e2[0]};
        // The sum of the corner normals is not normalised because only the sign of the dot product
        // matters.
        double n[3] = {a.nx + b.nx + c.nx, a.ny + b.ny + c.ny, a.nz + b.nz + c.nz};
        // The strict comparison also rejects a face with no area, whose cross product is zero.
        ASSERT_LT(cr[0] * n[0] + cr[1] * n[1] + cr[2] * n[2], 0) << what << " face " << f;
    }
}

TEST(Level, EveryMeshIsWoundCounterClockwiseFromItsVisibleSide)
{
    for (int n = 1; n <= 3; n++)
        for (int s = 0; s < 3; s++)
            ExpectWound(Stage(n).slots[s], "map");
    XMeshData door, block, wood, metal, candle, rope;
    BuildDoor(door);
    BuildFallBlock(block);
    BuildWoodBox(wood, true);
    BuildMetalBox(metal);
    BuildCandleStand(candle);
    BuildRope(rope);
    ExpectWound(door, "door");
    ExpectWound(block, "fall block");
    ExpectWound(wood, "wooden box");
    ExpectWound(metal, "metal box");
    ExpectWound(candle, "candle stand");
    ExpectWound(rope, "rope");
    // Part numbers run from 0 up to DragonPartCount and also index dragonPartFile, which names the
    // part in a failure.
    for (int p = 0; p < DragonPartCount; p++) {
        XMeshData m;
        BuildDragonPart(m, (DragonPart)p);
        ExpectWound(m, dragonPartFile[p]);
    }
}

// The floor right under a point: a ray down from one unit above it, as the ground probe
// casts it.
static double FloorUnder(const WorldStage &w, double x, double y, double z)
{
    // For y = 12 the ray starts at 13, and a hit after 1 gives back 12. A surface up to one unit
    // above y is found as well and then reported as a different height.
    const double o[3] = {x, y + 1, z}, d[3] = {0, -1, 0};
    double dist;
    int tri;
    // A miss gives -1000, far from any height the tests expect.
    if (!RayHit(w, o, d, &dist, &tri))
        return -1000;
    return y + 1 - dist;
}

// Distance to the wall that a level ray meets first, or -1 if it meets nothing or something not
// exactly vertical. Only the nearest face counts, so a ramp in front of a wall gives -1. The
// direction should have length 1 for the result to be in world units.
static double WallAlong(const WorldStage &w, double x, double y, double z, double dx, double dz)
{
    const double o[3] = {x, y, z}, d[3] = {dx, 0, dz};
    double dist;
    int tri;
    // RayHit has to come first in this test, as tri is set only on a hit.
    if (!RayHit(w, o, d, &dist, &tri) || w.tris[tri].n[1] != 0.0f)
        return -1;
    return dist;
}

TEST(Level, StartsCandlesAndDoorsStandOnTheirFloors)
{
    struct Place {
        int stage;
        const char *what;
        double x, y, z;
    } places[] = {
        {1, "start", 0, 0, -30},         {1, "candle 1", 12, 0, 35},
        {1, "candle 2", -12, 0, 35},     {1, "door", 0, 0, 41.1},
        {2, "start", 0, 0, -30},         {2, "candle 1", -6, 0, 6},
        {2, "candle 2", 4, 12, 18},      {2, "door", 0, 8, 41.1},
        {3, "start", 2, 8, -30},         {3, "candle 1", -16, 12, -4},
        {3, "candle 2", 12, 0, -8},      {3, "door", 28, 16, 41.1},
        {3, "rope anchor", -26, 0, 25},  {3, "block's landing spot", -34, 0, 2},
        {3, "wooden box 0", 34, 0, -22}, {3, "wooden box 1", 38, 0, -22},
        {3, "wooden box 2", 36, 0, -8},
    };
    // The match is exact: a floor half a unit off, or none at all, fails.
    for (const Place &p : places)
        EXPECT_EQ(FloorUnder(Stage(p.stage), p.x, p.y, p.z), p.y)
            << "stage " << p.stage << " " << p.what;
}

// Each door fills an opening 12 wide and 8 high, and a floored, walled corridor runs on
// at least 16 beyond the door line.
TEST(Level, DoorsStandInOpeningsWithACorridorBeyond)
{
    struct Door {
        int stage;
        double x, y;
    } doors[] = {{1, 0, 0}, {2, 0, 8}, {3, 28, 16}};
    for (const Door &d : doors) {
        const WorldStage &w = Stage(d.stage);
        const double z = 41.1;
        // Cast from the middle of the opening, 4 above its floor: 6 to each side makes the width
        // of 12.
        EXPECT_EQ(WallAlong(w, d.x, d.y + 4, z, 1, 0), 6) << "stage " << d.stage;
        EXPECT_EQ(WallAlong(w, d.x, d.y + 4, z, -1, 0), 6) << "stage " << d.stage;
        const double o[3] = {d.x, d.y + 1, z}, up[3] = {0, 1, 0};
        double dist;
        int tri;
        ASSERT_TRUE(RayHit(w, o, up, &dist, &tri)) << "stage " << d.stage << ": no lintel";
        // The upward ray starts 1 above the floor, so the lintel must be 7 further up to make the
        // height 8.
        EXPECT_EQ(d.y + 1 + dist, d.y + 8) << "stage " << d.stage;
        // Steps through z 42 to 57, as 58 would pass the limit of 57.1.
        for (double zz = 42; zz <= z + 16; zz += 1) {
            EXPECT_EQ(FloorUnder(w, d.x, d.y, zz), d.y) << "stage " << d.stage << " z " << zz;
            // Any positive distance will do, because the corridor's width is not fixed here; -1
            // means there is no wall.
            EXPECT_GT(WallAlong(w, d.x, d.y + 1, zz, 1, 0), 0) << "stage " << d.stage;
            EXPECT_GT(WallAlong(w, d.x, d.y + 1, zz, -1, 0), 0) << "stage " << d.stage;
        }
    }
}

// Map textures repeat about once per 4 world units along every face.
TEST(Level, MapTexturesRepeatAboutEveryFourUnits)
{
    for (int n = 1; n <= 3; n++)
        for (int s = 0; s < 3; s++) {
            const XMeshData &m = Stage(n).slots[s];
            for (size_t f = 0; f < m.tris.size() / 3; f++)
                for (int e = 0; e < 3; e++) {
                    const XVert &a = m.verts[m.tris[3 * f + e]];
                    const XVert &b = m.verts[m.tris[3 * f + (e + 1) % 3]];
                    // Slot meshes are in world / 8, so the edge length is multiplied back to world
                    // units.
                    double dp = 8 * std::sqrt((b.px - a.px) * (b.px - a.px) +
                                              (b.py - a.py) * (b.py - a.py) +
                                              (b.pz - a.pz) * (b.pz - a.pz));
                    double duv = std::sqrt((b.u - a.u) * (b.u - a.u) + (b.v - a.v) * (b.v - a.v));
                    // Guards the division below against an edge of no length.
                    ASSERT_GT(dp, 0);
                    double rate = duv / dp;
                    // One repeat per 4 units is a rate of 0.25: an edge 8 long should span 2
                    // repeats. The limits accept a repeat every 3.3 to 6.7 units.
                    ASSERT_TRUE(rate > 0.15 && rate < 0.3)
                        << "stage " << n << " slot " << s << " face " << f << ": " << rate
                        << " repeats per unit";
                }
        }
}
