// stage3_gates_test.cpp -- the stage-3 gates, played by the game's own headless frames
//
// Each case loads stage 3 from the built content, puts the dragon and the stacks and the
// block in a state, and plays keys through the shell's key snapshot into StageFrame, as
// a demo would. A goal counts as reached when the dragon stands on it in any frame.
// QM_GATES_TRACE=1 prints every frame of every case, to see where an approach went.
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "audio/sound.h"
#include "platform/headless/headless.h"
#include "shell/input.h"
#include "shell/loop.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "stage/jump.h"
#include "stage/locomotion.h"
#include "stage/setup.h"
#include "stage/stage_frame.h"
#include "stage/workshop.h"

namespace {

uint16_t Bit(int gameKey)
{
    return (uint16_t)(1u << gameKey);
}

const uint16_t kUp = Bit(GAME_WALK_UP), kLeft = Bit(GAME_WALK_LEFT), kRight = Bit(GAME_WALK_RIGHT),
               kJump = Bit(GAME_JUMP);

// A floor area stood on at this height or above.
struct Area {
    const char *name;
    float x0, x1, z0, z1, y;
    bool Holds(Vec3 p) const
    {
        return p.x >= x0 && p.x <= x1 && p.z >= z0 && p.z <= z1 && p.y >= y;
    }
};

// Past the south face of the first stacks on the bridge, or on their tops.
const Area kBeyondStacks = {"the bridge beyond the stacks", 32, 40, -24, 40.5f, 7.9f};
const Area kDoorLanding = {"the door landing", 20, 40, 26, 40.5f, 15.9f};
// The west balcony and the gallery above its stair.
const Area kWestBalcony = {"the west balcony", -48, -8, -14, 2, 6.9f};
const Area kGallery = {"the gallery", -18, -8, -14, 2, 11.9f};

struct Case {
    std::string what;
    Vec3 start;
    float yaw; // the camera and the dragon face this way: 0 north (+z), 180 south
    bool stacksFallen, blockFallen;
    std::vector<DemoRun> keys;
};

struct Result {
    bool stoodInGoal; // in some frame
    Vec3 end;
    bool endsInGoal;
};

std::string Where(Vec3 p)
{
    char s[64];
    std::snprintf(s, sizeof s, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    return s;
}

class StageGates : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(chdir(QM_GAME_DIR), 0);
        Options opt;
        opt.headless = true;
        ASSERT_EQ(StartUp(opt, HeadlessBackends()), 0);
        dragon.walkDivisor = 5.2f; // as the Enter on the title leaves them
        dragon.jumpPower = 0.6f;
    }
    static void TearDownTestSuite() { ShutDown(); }

    // One frame of the loop with the keys of the runs played so far.
    static bool Frame()
    {
        if (!InputBeginFrame())
            return false;
        scenes.current();
        SoundLogClear();
        SoundFramePresented();
        return true;
    }

    static void Idle(long frames)
    {
        InputPlayRuns({{frames, 0}});
        while (Frame()) {
        }
    }

    // Stage 3 as it loads, the dragon moved to the start, the objects brought to rest.
    static void SetUpStage(const Case &c)
    {
        LoadStage3();
        scenes.current = StageFrame;
        dragon.pos = c.start;
        for (Mat4 &m : camera.rootHistory) {
            m._41 = c.start.x;
            m._42 = c.start.y;
            m._43 = c.start.z;
        }
        camera.yaw = dragon.heading = c.yaw;
        camera.pitch = 30;
        camera.yawSpeed = 0;
        dragon.headingMatrix = MatrixRotationY(c.yaw * kDegToRad);
        dragon.facing = Vec3TransformNormal({0, 0, 1}, dragon.headingMatrix);
        dragon.walkSpeed = 0;
        dragon.walking = 0;
        dragon.jumping = dragon.jumpFrame = dragon.jumpLatch = dragon.fluttering = 0;
        dragon.fallSpeed = 0;
        for (int k = 0; k < 3; k++)
            workshop.woodBoxGone[k] = c.stacksFallen;
        workshop.ropeBurnt = c.blockFallen;
        Idle(60); // the stacks and the block come to rest well within it
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(workshop.metalBoxPos[2 * k + 1].y, c.stacksFallen ? 4.0f : 8.0f) << c.what;
        EXPECT_EQ(workshop.fallBlockPos.y, c.blockFallen ? 0.0f : 17.0f) << c.what;
    }

    static Result Play(const Case &c, const Area &goal)
    {
        SetUpStage(c);
        Result r = {false, {}, false};
        InputPlayRuns(c.keys);
        static const bool trace = std::getenv("QM_GATES_TRACE") != nullptr;
        long n = 0;
        while (Frame()) {
            if (dragon.onGround == 1 && goal.Holds(dragon.pos))
                r.stoodInGoal = true;
            if (trace)
                std::printf("%s %ld %s ground %d\n", c.what.c_str(), n, Where(dragon.pos).c_str(),
                            dragon.onGround);
            n++;
        }
        Idle(40);
        r.end = dragon.pos;
        r.endsInGoal = dragon.onGround == 1 && goal.Holds(dragon.pos);
        return r;
    }
};

// Walk `runUp` frames, then hold the jump (flutter included) for `hold` frames while
// walking on, let go and walk `after` more; `tries` times over.
std::vector<DemoRun> Jumps(uint16_t arrows, long runUp, long hold, long after, int tries)
{
    std::vector<DemoRun> keys = {{runUp, arrows}};
    for (int i = 0; i < tries; i++) {
        keys.push_back({hold, (uint16_t)(arrows | kJump)});
        keys.push_back({after, arrows});
    }
    return keys;
}

std::string Name(const char *what, Vec3 at, float yaw, long runUp)
{
    char s[160];
    std::snprintf(s, sizeof s, "%s from (%.1f, %.1f, %.1f) yaw %.0f, jump after %ld", what, at.x,
                  at.y, at.z, yaw, runUp);
    return s;
}

} // namespace

TEST_F(StageGates, StandingStacksBlockEveryWayAlongTheBridge)
{
    std::vector<Case> cases;
    // Straight and slanting walks from the south balcony, with a running start, each
    // x across the bridge's width, held jumps with flutter at every distance from the stacks.
    const float xs[] = {32.6f, 34, 36, 38, 39.4f};
    const float yaws[] = {-20, 0, 20};
    for (float x : xs)
        for (float yaw : yaws) {
            Vec3 at = {x, 8, yaw == 0 ? -43.0f : -30.0f}; // a slant must still meet the bridge
            cases.push_back({Name("walk", at, yaw, 0), at, yaw, false, false, {{260, kUp}}});
            for (long runUp : {20, 50, 65, 80})
                cases.push_back({Name("jump", at, yaw, runUp), at, yaw, false, false,
                                 Jumps(kUp, runUp, 100, 30, 2)});
        }
    // From right at the stacks: short hops, and jumps turning aside in the air.
    for (float x : {33.0f, 36.0f, 39.0f}) {
        Vec3 at = {x, 8, -26};
        cases.push_back({Name("hops", at, 0, 2), at, 0, false, false, Jumps(kUp, 2, 25, 15, 8)});
        cases.push_back({Name("swerve left", at, 0, 5), at, 0, false, false,
                         Jumps((uint16_t)(kUp | kLeft), 5, 100, 20, 3)});
        cases.push_back({Name("swerve right", at, 0, 5), at, 0, false, false,
                         Jumps((uint16_t)(kUp | kRight), 5, 100, 20, 3)});
    }
    // From the shaft floor below the bridge, up at the deck between the stacks.
    for (float x : {33.0f, 36.0f, 39.0f})
        for (float yaw : {0.0f, 180.0f}) {
            Vec3 at = {x, 0, -15};
            cases.push_back(
                {Name("shaft jump", at, yaw, 1), at, yaw, false, false, Jumps(kUp, 1, 100, 20, 3)});
        }
    for (const Case &c : cases) {
        Result r = Play(c, kBeyondStacks);
        EXPECT_FALSE(r.stoodInGoal)
            << c.what << ": stood on " << kBeyondStacks.name << ", ends at " << Where(r.end);
    }
}

TEST_F(StageGates, FallenStacksLetTheSameWalksCrossToTheDoorLanding)
{
    std::vector<Case> cases;
    for (float x : {35.5f, 36.0f, 36.5f}) {
        Vec3 at = {x, 8, -43};
        cases.push_back({Name("walk", at, 0, 0), at, 0, true, false, {{460, kUp}}});
        cases.push_back({Name("jump", at, 0, 65), at, 0, true, false, Jumps(kUp, 65, 100, 300, 1)});
    }
    for (const Case &c : cases) {
        Result r = Play(c, kDoorLanding);
        EXPECT_TRUE(r.endsInGoal) << c.what << ": ends at " << Where(r.end) << ", not on "
                                  << kDoorLanding.name;
    }
}

TEST_F(StageGates, WithoutTheBlockNoJumpReachesTheWestBalcony)
{
    std::vector<Case> cases;
    // From the platform at 3 toward the balcony at 7: each x along the platform's edge,
    // straight and slanting, a running start and the jump at every distance from the gap.
    const float xs[] = {-41.5f, -38, -34, -30, -26.5f};
    const float yaws[] = {155, 180, 205};
    for (float x : xs)
        for (float yaw : yaws) {
            Vec3 at = {x, 3, 14};
            cases.push_back({Name("walk", at, yaw, 0), at, yaw, false, false, {{200, kUp}}});
            for (long runUp = 30; runUp <= 70; runUp += 8)
                cases.push_back({Name("jump", at, yaw, runUp), at, yaw, false, false,
                                 Jumps(kUp, runUp, 75, 30, 2)});
        }
    // From the hall floor in the gap and beside the stair.
    const struct {
        Vec3 at;
        float yaw;
    } floors[] = {{{-34, 0, 3}, 180}, {{-30, 0, 3}, 210}, {{-24, 0, 0}, 240}, {{-22, 0, -18}, 300}};
    for (const auto &f : floors)
        for (long runUp : {1, 10, 25})
            cases.push_back({Name("floor jump", f.at, f.yaw, runUp), f.at, f.yaw, false, false,
                             Jumps(kUp, runUp, 100, 20, 3)});
    // Glides from the south balcony at 8, the highest floor near, off its north-west corner.
    for (float yaw : {-20.0f, -35.0f, -50.0f})
        for (long runUp : {12, 20, 28}) {
            Vec3 at = {-4, 8, -30};
            cases.push_back({Name("glide", at, yaw, runUp), at, yaw, false, false,
                             Jumps(kUp, runUp, 130, 20, 1)});
        }
    for (const Case &c : cases) {
        Result r = Play(c, kWestBalcony);
        EXPECT_FALSE(r.stoodInGoal)
            << c.what << ": stood on " << kWestBalcony.name << ", ends at " << Where(r.end);
    }
}

TEST_F(StageGates, FallenBlockCarriesTheJumpsToTheBalconyAndItsStairToTheGallery)
{
    // Platform, block, balcony: two held jumps southward; then on along the balcony and
    // east (the left arrow while the camera looks south) up the stair to the gallery.
    const Vec3 at = {-34, 3, 9};
    const std::vector<DemoRun> toBalcony = {
        {20, kUp}, {70, (uint16_t)(kUp | kJump)}, {30, kUp}, {50, (uint16_t)(kUp | kJump)}};
    std::vector<DemoRun> toGallery = toBalcony;
    toGallery.insert(toGallery.end(), {{30, kUp}, {10, 0}, {110, kLeft}});
    const struct {
        Case c;
        const Area &goal;
    } cases[] = {
        {{"platform, block, balcony", at, 180, false, true, toBalcony}, kWestBalcony},
        {{"platform, block, balcony, stair, gallery", at, 180, false, true, toGallery}, kGallery},
    };
    for (const auto &k : cases) {
        Result r = Play(k.c, k.goal);
        EXPECT_TRUE(r.endsInGoal) << k.c.what << ": ends at " << Where(r.end) << ", not on "
                                  << k.goal.name;
    }
}
