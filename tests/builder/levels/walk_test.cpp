// The routes walked and jumped with the movement rules against the built files: wall
// push-out through ProbeMesh, the ground rays, the jump, flutter and gravity.
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "assets/mesh_file.h"
#include "assets/probe.h"
#include "core/mesh.h"

namespace {

// Plays scripted key input against the built mesh files and checks where the dragon comes to rest.
// Stage and Objects fill a World with placed meshes, and Play steps a Dragon through Frame once
// for each frame of the script. Frame walks and pushes out of walls first, then looks for ground,
// then handles the jump key and gravity; Land clears the fall and the jump before the key is read,
// so that order matters. What carries over between frames is held in the Dragon alone.
struct Solid {
    MeshAsset asset;
    Mat4 world;
    int group; // ground group: 1 map slot 0, 2 map slots 1 and 2, 3 box tops and block, 0 none
};

// Owns the meshes: the solids hold plain pointers to them, good only while the World lives. Pass
// it by reference, since a copy would release the same meshes again.
struct World {
    std::vector<Solid> solids;
    std::vector<Mesh *> owned;
    ~World()
    {
        for (Mesh *m : owned)
            ReleaseMeshObject(m);
    }
    void Add(const char *file, const Mat4 &world, int group)
    {
        std::string path = std::string(QM_GAME_DIR) + "/XFile/" + file, err;
        Mesh *m = LoadMeshFromX(path.c_str(), nullptr, &err);
        // A failed assertion leaves only this method. The test is marked as failed but runs on
        // without the mesh.
        ASSERT_TRUE(m) << err;
        owned.push_back(m);
        solids.push_back({{m, 0, nullptr, nullptr}, world, group});
    }
};

Mat4 At(float x, float y, float z)
{
    // Scaling comes first, so the position is in world units and is not itself multiplied by 8.
    return MatrixScaling(8, 8, 8) * MatrixTranslation(x, y, z);
}

void Stage(World &w, int n)
{
    const char *maps[3][3] = {{"map1-00.x"},
                              {"map2-00.x", "map2-01.x", "map2-02.x"},
                              {"map4-00.x", "map4-01.x", "map4-02.x"}};
    // Stage 1 has a single map; its other two slots are null and are skipped.
    for (int s = 0; s < 3; s++)
        if (maps[n - 1][s])
            w.Add(maps[n - 1][s], At(0, 0, 0), s == 0 ? 1 : 2);
}

// The stacks standing or fallen, the block hanging or fallen.
void Objects(World &w, bool stacksFallen, bool blockFallen)
{
    const float stacks[3][2] = {{34, -22}, {38, -22}, {36, -8}};
    for (const auto &s : stacks) {
        // Fallen stacks lose the wooden box and both metal boxes come down by 4, so the top drops
        // from 12 to 8. Only the upper metal box is ground; the lower boxes just push the dragon
        // away as walls.
        float drop = stacksFallen ? 4.0f : 0.0f;
        w.Add("metalbox.x", At(s[0], 4 - drop, s[1]), 0);
        w.Add("metalbox.x", At(s[0], 8 - drop, s[1]), 3);
        if (!stacksFallen)
            w.Add("woodbox.x", At(s[0], 0, s[1]), 0);
    }
    w.Add("fallblock.x", At(-34, blockFallen ? 0.0f : 17.0f, 2), 3);
}

struct Dragon {
    Vec3 pos;
    float walkSpeed = 0, fallSpeed = 0;
    // The latch is set by a jump and stays set until the key is let go on the ground, so holding
    // the key gives one jump, not a series.
    int jumping = 0, jumpFrame = 0, latch = 0, fluttering = 0, onGround = 1;
    Vec3 facing = {0, 0, 1};
};

// One step of input: walk along dir (zero: no arrow key) and hold the jump key or not.
struct Input {
    int frames;
    Vec3 dir;
    bool jump;
};

bool GroundHit(const Solid &s, Vec3 origin, float *d)
{
    Mat4 inv;
    if (!MatrixInverse(&inv, s.world))
        return false;
    uint32_t face;
    // Land uses d as a world distance, so the direction goes into mesh space with its scale and is
    // not normalised.
    return IntersectMesh(s.asset.mesh, Vec3TransformCoord(origin, inv),
                         Vec3TransformNormal({0, -1, 0}, inv), &face, d);
}

void Land(Dragon &g, float d)
{
    // The ray starts 1 above the feet, so a hit at d means the floor is 1 - d above them: 0.7
    // lifts the dragon by 0.3.
    g.pos.y += 1 - d;
    g.fallSpeed = 0;
    g.jumping = g.fluttering = 0;
    g.onGround = 1;
}

void Frame(const World &w, Dragon &g, Vec3 dir, bool jump)
{
    // Walking, with the facing taken as the walking direction.
    Vec3 probeOrigin = g.pos + Vec3{0, 1, 0};
    bool moving = dir.x != 0 || dir.z != 0;
    if (moving) {
        // Full speed takes 20 frames to build up and 8 to lose. The facing stays when the keys are
        // let go, so the dragon slides on in its last direction.
        g.walkSpeed = std::min(1.0f, g.walkSpeed + 0.05f);
        g.facing = Vec3Normalize(dir);
    } else {
        g.walkSpeed = std::max(0.0f, g.walkSpeed - 0.13f);
    }
    g.pos += g.facing * (1 / 5.2f) * g.walkSpeed;
    if (g.walkSpeed > 0) {
        Vec3 total = {0, 0, 0};
        const Vec3 dirs[5] = {g.facing, {0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}};
        for (int k = 0; k < 5; k++) {
            // The ray along the facing starts where the dragon stood before this step, so a wall
            // crossed by the step is still in front of it. The other four start low at the new
            // place.
            Vec3 o = k == 0 ? probeOrigin : g.pos + Vec3{0, 0.2f, 0};
            float nearest = 1000;
            Vec3 best = {0, 0, 0};
            for (const Solid &s : w.solids) {
                float hd;
                Vec3 push = ProbeMesh(o, dirs[k], 3.0f, s.asset, s.world, &hd);
                // Only the nearest wall in each direction pushes; the pushes of the five
                // directions then add up.
                if (hd > 0 && hd < nearest) {
                    nearest = hd;
                    best = push * (1 / 5.2f);
                }
            }
            total += best;
        }
        g.pos += total;
    }
    // Ground: map slot 0, then slot 1 or else 2, then the box tops and the block.
    for (int group = 1; group <= 3; group++)
        for (const Solid &s : w.solids) {
            if (s.group != group)
                continue;
            float d;
            if (!GroundHit(s, g.pos + Vec3{0, 1, 0}, &d))
                continue;
            if (d > 0 && d < 1)
                Land(g, d);
            // This leaves the loop over one group only. A floor seen too far below to land on
            // still ends the search in its group, and the next group is probed from the height
            // Land has just set.
            if (group > 1)
                break; // the first slot that sees ground decides
        }
    // Jump key, rise or gravity, flutter and fall.
    if (!g.latch) {
        if (jump && !g.jumping) {
            g.fallSpeed *= 0.125f;
            g.jumping = 1;
            // From the ground the jump starts with its rise. In the air, after walking off an
            // edge, it starts at frame 40: no rise, only the glide.
            if (g.onGround)
                g.jumpFrame = 0;
            else
                g.jumpFrame = 40, g.fluttering = 1;
            g.latch = 1;
            g.onGround = 0;
        }
    } else if (!jump) {
        g.fluttering = g.jumping = 0;
        if (g.onGround)
            g.latch = 0;
    }
    if (g.jumping) {
        // The rise is 0.6, 0.3, 0.2 and so on, about 2.57 over 40 frames.
        if (g.jumpFrame < 40)
            g.pos.y += 0.6f / (g.jumpFrame + 1);
        if (g.jumpFrame == 20)
            g.fluttering = 1;
        g.jumpFrame++;
    } else {
        // Land sets the fall speed to 0 on each standing frame, so this is met only after some
        // frames without a floor. Until then a jump past an edge still gets its full rise.
        if ((double)g.fallSpeed >= 0.024)
            g.onGround = 0;
        g.fallSpeed += 0.012f;
    }
    // Flutter is switched on at frame 20 but sinks the dragon only from frame 40, by 0.052 at
    // first and more each frame.
    if (g.fluttering && g.jumpFrame >= 40)
        g.pos.y -= g.jumpFrame * 0.0013f;
    g.pos.y -= g.fallSpeed;
    if (g.pos.y < -100)
        g.pos.y = 15, g.fallSpeed = 0;
}

Vec3 Play(const World &w, Vec3 start, const std::vector<Input> &script)
{
    Dragon g;
    g.pos = start;
    for (int f = 0; f < 30; f++)
        Frame(w, g, {0, 0, 0}, false); // settle on the floor
    for (const Input &in : script)
        for (int f = 0; f < in.frames; f++)
            Frame(w, g, in.dir, in.jump);
    // Sixty idle frames let the dragon brake and finish a fall of about 22 units, 0.012 * (1 + 2 +
    // ... + 60).
    for (int f = 0; f < 60; f++)
        Frame(w, g, {0, 0, 0}, false);
    return g.pos;
}

const Vec3 north = {0, 0, 1}, south = {0, 0, -1}, east = {1, 0, 0}, west = {-1, 0, 0};

struct Route {
    const char *what;
    int stage;
    bool stacksFallen, blockFallen;
    Vec3 start;
    std::vector<Input> script;
    float wantY; // height of the floor it must end on
    int axis;    // 0 x, 2 z: the coordinate that must have passed `beyond`
    float beyond;
    bool pastIsMore; // true: coordinate > beyond; false: coordinate < beyond
};

} // namespace

TEST(Walk, StairsRampsAndJumpsCarryTheDragonWhereTheRoutesGo)
{
    // Script lengths follow from the speed of 1 / 5.2 a frame. In the jump over the gap, 70 held
    // frames carry 13.5 units at full speed; the glide has then sunk 2.22 of the 2.57 risen, so
    // the feet are still 0.35 above the take-off.
    const Route routes[] = {
        {"stage 2: up the slope from the court",
         2,
         false,
         false,
         {-29, 0, -2},
         {{200, north, false}},
         8,
         2,
         29,
         true},
        {"stage 2: across the gap by a held jump",
         2,
         false,
         false,
         {-24, 8, 33},
         {{40, east, false}, {70, east, true}, {20, east, false}},
         8,
         0,
         -5,
         true},
        {"stage 2: up the stair onto the terrace",
         2,
         false,
         false,
         {11, 8, 37},
         {{120, south, false}},
         12,
         2,
         25,
         false},
        {"stage 3: down the stair from the start",
         3,
         false,
         false,
         {2, 8, -30},
         {{150, north, false}},
         0,
         2,
         -9,
         true},
        {"stage 3: up the stair from the hall",
         3,
         false,
         false,
         {2, 0, -5},
         {{160, south, false}},
         8,
         2,
         -27,
         false},
        {"stage 3: up the low stair to the platform",
         3,
         false,
         false,
         {-16, 0, 9.5f},
         {{80, west, false}},
         3,
         0,
         -27,
         false},
        {"stage 3: platform, fallen block, west balcony",
         3,
         false,
         true,
         {-34, 3, 9},
         {{20, south, false}, {70, south, true}, {30, south, false}, {50, south, true}},
         7,
         2,
         -1,
         false},
        {"stage 3: up the stair from the balcony to the gallery",
         3,
         false,
         true,
         {-33, 7, -9},
         {{120, east, false}},
         12,
         0,
         -17,
         true},
        {"stage 3: over the fallen stacks to the door stair",
         3,
         true,
         false,
         {36, 8, -30},
         {{400, north, false}},
         16,
         2,
         27,
         true},
    };
    for (const Route &r : routes) {
        World w;
        Stage(w, r.stage);
        if (r.stage == 3)
            Objects(w, r.stacksFallen, r.blockFallen);
        Vec3 end = Play(w, r.start, r.script);
        float c = r.axis == 0 ? end.x : end.z;
        // A standing dragon ends each frame 0.012 below the floor, as gravity acts after Land, so
        // the height cannot be compared exactly.
        EXPECT_NEAR(end.y, r.wantY, 0.05f)
            << r.what << ": ends at " << end.x << ", " << end.y << ", " << end.z;
        EXPECT_TRUE(r.pastIsMore ? c > r.beyond : c < r.beyond)
            << r.what << ": ends at " << end.x << ", " << end.y << ", " << end.z;
    }
}

// The gates hold against the same moves.
TEST(Walk, GatedGoalsStayOutOfReachOfTheSameMoves)
{
    // Here `beyond` is a line the dragon must not have crossed. At the stacks it stays on its
    // starting height of 8; without the block it drops to the hall floor at 0.
    const Route routes[] = {
        {"the standing stacks block the bridge",
         3,
         false,
         false,
         {36, 8, -30},
         {{100, north, false}, {70, north, true}, {60, north, false}},
         8,
         2,
         -25,
         false},
        {"without the block the balcony is out of reach",
         3,
         false,
         false,
         {-34, 3, 9},
         {{20, south, false},
          {70, south, true},
          {30, south, false},
          {80, south, true},
          {20, south, false}},
         0,
         2,
         5,
         false},
    };
    for (const Route &r : routes) {
        World w;
        Stage(w, r.stage);
        Objects(w, r.stacksFallen, r.blockFallen);
        Vec3 end = Play(w, r.start, r.script);
        float c = r.axis == 0 ? end.x : end.z;
        EXPECT_NEAR(end.y, r.wantY, 0.05f)
            << r.what << ": ends at " << end.x << ", " << end.y << ", " << end.z;
        EXPECT_TRUE(r.pastIsMore ? c > r.beyond : c < r.beyond)
            << r.what << ": ends at " << end.x << ", " << end.y << ", " << end.z;
    }
}
