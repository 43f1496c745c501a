// probe_test.cpp -- the ray probe: distances to walls and the push that keeps a radius from them
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

#include "assets/mesh_file.h"
#include "assets/probe.h"

namespace {

// A wall in the plane x = 10 facing -x (toward the origin), a floor at y = -1 under
// the room, a wall at z = 30 facing away from the origin (its back is seen from z < 30),
// and a wall at x = -20 that leans very slightly.
const char *kRoom = R"(xof 0303txt 0032
Mesh {
 16;
 10;-10;-10;, 10;-10;10;, 10;10;10;, 10;10;-10;,
 -10;-1;-10;, -10;-1;10;, 9;-1;10;, 9;-1;-10;,
 10;-10;30;, 10;10;30;, -10;10;30;, -10;-10;30;,
 -20;-10;-10;, -20.001;10;-10;, -20.001;10;10;, -20;-10;10;;
 4;
 4; 0,1,2,3;,
 4; 4,5,6,7;,
 4; 8,9,10,11;,
 4; 12,13,14,15;;
 MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }
}
)";

struct Room {
    MeshAsset asset = {};
    Room()
    {
        std::string err;
        asset.mesh = LoadMeshFromXMemory(kRoom, std::strlen(kRoom), "room.x", nullptr, &err);
        EXPECT_TRUE(asset.mesh) << err;
    }
    ~Room() { ReleaseMeshObject(asset.mesh); }
};

TEST(ProbeMesh, TableOfWallsFloorsAndWorlds)
{
    Room room;
    ASSERT_TRUE(room.asset.mesh);
    const float s60 = 0.8660254f;
    const Mat4 id = MatrixIdentity();
    // Scaled by 8 and turned a quarter: the wall at local x = 10 stands at world z = -80 + 4.
    const Mat4 scaled =
        MatrixScaling(8, 8, 8) * MatrixRotationY(1.5707964f) * MatrixTranslation(0, 0, 4);
    struct Case {
        const char *name;
        Vec3 origin, dir;
        float radius;
        Mat4 world;
        float hitDist;
        Vec3 push;
    } cases[] = {
        {"miss", {0, 0, 0}, {0, 1, 0}, 3, id, -1, {0, 0, 0}},
        {"floor first, wall behind",
         {0, 0, 0},
         {0.9805807f, -0.19611613f, 0},
         3,
         id,
         -1,
         {0, 0, 0}},
        {"wall beyond the radius", {0, 0, 0}, {1, 0, 0}, 3, id, 10, {0, 0, 0}},
        {"wall exactly at the radius", {7, 0, 0}, {1, 0, 0}, 3, id, 3, {0, 0, 0}},
        {"head-on at 2 with radius 3", {8, 0, 0}, {1, 0, 0}, 3, id, 2, {-1, 0, 0}},
        {"60 degrees at 4 pushes 1", {8, 0, 0}, {0.5f, 0, s60}, 3, id, 4, {-1, 0, 0}},
        {"60 degrees at 7 is out of reach", {6.5f, 0, 0}, {0.5f, 0, s60}, 3, id, 7, {0, 0, 0}},
        {"back face pushes like a front face", {0, 0, 28}, {0, 0, 1}, 3, id, 2, {0, 0, -1}},
        {"a wall leaning slightly is no wall", {-18, 0, 0}, {-1, 0, 0}, 3, id, -1, {0, 0, 0}},
        {"scaled world: world distances", {0, 0, -74}, {0, 0, -1}, 3, scaled, 2, {0, 0, 1}},
        {"scaled world, camera radius", {0, 0, -75.5f}, {0, 0, -1}, 1, scaled, 0.5f, {0, 0, 0.5f}},
    };
    for (const Case &c : cases) {
        float hitDist = 123;
        Vec3 push = ProbeMesh(c.origin, c.dir, c.radius, room.asset, c.world, &hitDist);
        EXPECT_NEAR(hitDist, c.hitDist, 2e-5f) << c.name;
        EXPECT_NEAR(push.x, c.push.x, 2e-5f) << c.name;
        EXPECT_EQ(push.y, 0.0f) << c.name;
        EXPECT_NEAR(push.z, c.push.z, 2e-5f) << c.name;
        if (c.hitDist < 0) {
            EXPECT_EQ(hitDist, -1.0f) << c.name;
        }
    }
}

// A ray lying in a wall's plane after rounding (c exactly 0) must not divide by zero.
TEST(ProbeMesh, WallHitWithZeroCosineGivesNoPush)
{
    Room room;
    ASSERT_TRUE(room.asset.mesh);
    const Mesh *m = room.asset.mesh;
    int found = 0;
    for (int i = 1; i < 4000 && found < 5; i++) {
        Mat4 world = MatrixRotationY(0.001f * i);
        // The wall's world normal, as the probe works it out.
        Vec3 p0 = m->vertices[0].pos, p1 = m->vertices[1].pos, p2 = m->vertices[2].pos;
        Vec3 n = Vec3Normalize(Vec3TransformNormal(Vec3Cross(p1 - p0, p2 - p0), world));
        Vec3 dir = {n.z, 0, -n.x}; // n.x * dir.x + n.z * dir.z is exactly 0
        Vec3 onWall = Vec3TransformCoord({10, 0, -5}, world);
        for (float off : {-1e-6f, 0.0f, 1e-6f}) {
            Vec3 o = {onWall.x + off * n.x, 0, onWall.z + off * n.z};
            uint32_t face;
            float d;
            Mat4 inv;
            MatrixInverse(&inv, world);
            if (!IntersectMesh(m, Vec3TransformCoord(o, inv), Vec3TransformNormal(dir, inv), &face,
                               &d) ||
                face > 1)
                continue;
            found++;
            float hitDist;
            Vec3 push = ProbeMesh(o, dir, 3, room.asset, world, &hitDist);
            EXPECT_EQ(hitDist, d);
            EXPECT_TRUE((push == Vec3{0, 0, 0})) << push.x << " " << push.z;
        }
    }
    EXPECT_GT(found, 0) << "no grazing hit found to check";
}

TEST(ProbeMesh, EmptyAssetOrSingularWorldIsAMiss)
{
    Room room;
    MeshAsset empty = {};
    Mat4 flat = MatrixScaling(1, 0, 1);
    float d = 5;
    Vec3 push = ProbeMesh({8, 0, 0}, {1, 0, 0}, 3, empty, MatrixIdentity(), &d);
    EXPECT_EQ(d, -1.0f);
    EXPECT_TRUE((push == Vec3{0, 0, 0}));
    d = 5;
    push = ProbeMesh({8, 0, 0}, {1, 0, 0}, 3, room.asset, flat, &d);
    EXPECT_EQ(d, -1.0f);
    EXPECT_TRUE((push == Vec3{0, 0, 0}));
}

} // namespace
