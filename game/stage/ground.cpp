// ground.cpp -- ground contact, landing, tilt and the shadow
#include "stage/ground.h"

#include <cmath>

#include "core/fmath.h"
#include "stage/jump.h"
#include "stage/locomotion.h"
#include "stage/setup.h"
#include "stage/wall.h"
#include "stage/workshop.h"

bool RayHitMesh(const MeshAsset &asset, const Mat4 &world, Vec3 origin, Vec3 dir, uint32_t *face,
                float *dist)
{
    if (!asset.mesh)
        return false;
    Mat4 inverse;
    if (!MatrixInverse(&inverse, world))
        return false;
    Vec3 localOrigin = Vec3TransformCoord(origin, inverse);
    Vec3 localDir = Vec3TransformNormal(dir, inverse); // not normalised: world distances
    return IntersectMesh(asset.mesh, localOrigin, localDir, face, dist);
}

// The vertical ray from one unit above the feet, read at the call so that it
// starts from the height an earlier probe of this frame corrected.
static bool ProbeGround(const MeshAsset &asset, const Mat4 &world, bool wantNormal, float *d,
                        Vec3 *normal)
{
    Vec3 origin = {dragon.pos.x, dragon.pos.y + 1, dragon.pos.z};
    uint32_t face = 0;
    if (!RayHitMesh(asset, world, origin, {0, -1, 0}, &face, d))
        return false;
    if (wantNormal) {
        const Mesh *m = asset.mesh;
        Vec3 p0 = m->vertices[m->indices[3 * face]].pos;
        Vec3 p1 = m->vertices[m->indices[3 * face + 1]].pos;
        Vec3 p2 = m->vertices[m->indices[3 * face + 2]].pos;
        Vec3 raw = Vec3Cross(p1 - p0, p2 - p0);
        *normal = Vec3Normalize(Vec3TransformNormal(raw, world));
    }
    return true;
}

// Puts the feet onto a surface they have sunk into by 1 - d.
static void Land(float d)
{
    dragon.pos.y += 1 - d;
    dragon.fallSpeed = 0;
    dragon.jumping = 0;
    dragon.fluttering = 0;
    dragon.onGround = 1;
}

static Mat4 Tilt(Vec3 n, float angle)
{
    return MatrixRotationQuaternion(QuaternionRotationAxis({-n.z, 0, n.x}, angle));
}

static Mat4 Shadow(float d, const Mat4 &tilt, float y)
{
    float s = 1 / (1 + 0.25f * (d - 1));
    return MatrixScaling(s, 0, s) * tilt *
           MatrixTranslation(dragon.pos.x, y - d + 1.005f, dragon.pos.z);
}

void UpdateGroundContact()
{
    float d = 0;
    Vec3 n = {0, 1, 0};

    // Slot 0 tilts by -n.y itself, with no arc cosine: its shadow leans but stays visible.
    if (ProbeGround(meshMap0, stage.mapWorld[0], true, &d, &n)) {
        Mat4 tilt = Tilt(n, -n.y);
        if (d > 0 && d < 1)
            Land(d);
        if (d > 0)
            dragon.shadowWorld = Shadow(d, tilt, dragon.pos.y);
    }

    // Slot 1 wins whenever it is hit; its shadow is placed before the landing.
    if (stage.number >= 2) {
        bool hit = ProbeGround(meshMap1, stage.mapWorld[1], true, &d, &n);
        if (!hit)
            hit = ProbeGround(meshMap2, stage.mapWorld[2], true, &d, &n);
        if (hit) {
            double c = -n.y;
            if (c > 1.0)
                c = 1.0;
            if (c < -1.0)
                c = -1.0;
            float angle = (float)AcosD(c);
            Mat4 tilt = Tilt(n, angle);
            if (d > 0) {
                dragon.shadowWorld = Shadow(d, tilt, dragon.pos.y);
                if (d < 1)
                    Land(d);
            }
        }
    }

    // Only the upper box of each stack, and the block, carry the dragon.
    if (stage.number == 3) {
        bool hit = ProbeGround(meshMetalBox, workshop.metalBoxWorld[1], false, &d, nullptr) ||
                   ProbeGround(meshMetalBox, workshop.metalBoxWorld[3], false, &d, nullptr) ||
                   ProbeGround(meshMetalBox, workshop.metalBoxWorld[5], false, &d, nullptr) ||
                   ProbeGround(meshFallBlock, workshop.fallBlockWorld, false, &d, nullptr);
        if (hit && d > 0) {
            dragon.shadowWorld = Shadow(d, MatrixIdentity(), dragon.pos.y);
            if (d < 1)
                Land(d);
        }
    }
}
