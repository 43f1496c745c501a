// The stages can be completed, and the two puzzles of the workshop gate their goals.
#include <gtest/gtest.h>

#include "reach.h"

// Completable: from the start the player surely reaches a spot before each candle and the
// far end of the corridor beyond the door.
TEST(Reach, StagesOneAndTwoCanBeCompleted)
{
    struct Goal {
        int stage;
        const char *what;
        double x, y, z;
    } goals[] = {
        {1, "before candle 1", 12, 0, 29}, {1, "before candle 2", -12, 0, 29},
        {1, "beyond the door", 0, 0, 55},  {2, "before candle 1", -6, 0, 0},
        {2, "before candle 2", 4, 12, 23}, {2, "beyond the door", 0, 8, 55},
    };
    for (int stage = 1; stage <= 2; stage++) {
        WorldStage w;
        BuildWorldStage(stage, w);
        ReachMap r;
        BuildReachMap(w, r);
        Flood(r, surely, 0, 0, -30);
        for (const Goal &g : goals) {
            if (g.stage == stage) {
                EXPECT_TRUE(Reached(r, g.x, g.y, g.z)) << "stage " << stage << ": " << g.what;
            }
        }
    }
}

// The workshop with its objects: the stacks standing (wooden box 0..4, metal boxes up to
// 12) or fallen (metal boxes at 0..4 and 4..8, the wood burnt), the block hanging on its
// rope at (-34, 17, 2) or lying at its landing spot.
static void Workshop(WorldStage &w, bool stacksFallen, bool blockFallen)
{
    BuildWorldStage(3, w);
    const double stacks[3][2] = {{34, -22}, {38, -22}, {36, -8}};
    for (const auto &s : stacks) {
        if (stacksFallen) {
            AddWorldBox(w, s[0] - 2, s[0] + 2, 0, 4, s[1] - 2, s[1] + 2);
            AddWorldBox(w, s[0] - 2, s[0] + 2, 4, 8, s[1] - 2, s[1] + 2);
        } else {
            for (double y = 0; y < 12; y += 4)
                AddWorldBox(w, s[0] - 2, s[0] + 2, y, y + 4, s[1] - 2, s[1] + 2);
        }
    }
    double by = blockFallen ? 0 : 17;
    AddWorldBox(w, -36.5, -31.5, by, by + 5, -0.5, 4.5);
    RebucketWorld(w);
}

struct Spot {
    const char *what;
    double x, y, z;
};
static const Spot doorLanding = {"the door landing", 28, 16, 36};
static const Spot bridge = {"the bridge between the stacks", 36, 8, -15};
static const Spot westBalcony = {"the west balcony", -40, 7, -7};
static const Spot gallery = {"the gallery by candle 1", -13, 12, -9};
static const Spot candle2 = {"the hall before candle 2", 12, 0, -14};
static const Spot shaft = {"the shaft before the stacks", 36, 0, -15};
static const Spot rope = {"the hall before the rope", -26, 0, 19};
static const Spot platform = {"the platform", -34, 3, 9};
static const Spot beyondDoor = {"beyond the door", 28, 16, 55};

TEST(Reach, WorkshopGatesHoldUntilTheirPuzzlesAreSolved)
{
    struct Case {
        bool stacksFallen, blockFallen;
        const ReachRules *rules;
        std::vector<Spot> reached, notReached;
    } cases[] = {
        // Nothing done yet: even with every allowance the goals stay out of reach.
        {false, false, &atMost, {}, {doorLanding, bridge, westBalcony, gallery}},
        {false, false, &surely, {candle2, shaft, rope, platform}, {}},
        // Only the stacks down: the door opens up, the west stays shut.
        {true, false, &atMost, {}, {westBalcony, gallery}},
        {true, false, &surely, {bridge, doorLanding, beyondDoor}, {}},
        // Only the block down: the gallery opens up, the bridge stays shut.
        {false, true, &atMost, {}, {doorLanding, bridge}},
        {false, true, &surely, {westBalcony, gallery}, {}},
        // Both solved: everything.
        {true, true, &surely, {gallery, doorLanding, beyondDoor}, {}},
    };
    for (const Case &c : cases) {
        WorldStage w;
        Workshop(w, c.stacksFallen, c.blockFallen);
        ReachMap r;
        BuildReachMap(w, r);
        Flood(r, *c.rules, 2, 8, -30);
        const char *rules = c.rules == &atMost ? "at most" : "surely";
        for (const Spot &s : c.reached)
            EXPECT_TRUE(Reached(r, s.x, s.y, s.z)) << rules << ", stacks " << c.stacksFallen
                                                   << ", block " << c.blockFallen << ": " << s.what;
        for (const Spot &s : c.notReached)
            EXPECT_FALSE(Reached(r, s.x, s.y, s.z))
                << rules << ", stacks " << c.stacksFallen << ", block " << c.blockFallen << ": "
                << s.what;
    }
}
