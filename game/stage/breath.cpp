// breath.cpp -- fire breath: pose, particles, light, aim and the burning ray
#include "stage/breath.h"

#include <cmath>

#include "assets/mesh_asset.h"
#include "audio/sound.h"
#include "shell/scene.h"
#include "stage/animate.h"
#include "stage/candles.h"
#include "stage/ground.h"
#include "stage/jump.h"
#include "stage/lights.h"
#include "stage/locomotion.h"
#include "stage/setup.h"
#include "stage/workshop.h"

FireState fire;

static const float kFullPose = 30;
static const float kBurnRange = 8;
static const int kFireLight = 2;

// A fire sound on the lowest buffer that is not playing; none when all ten play.
static void StartFireSound(Vec3 at)
{
    for (SoundSlot &slot : sndFire) {
        if (!(GetStatus(slot) & SOUND_PLAYING)) {
            SetPosition(slot, at);
            Play(slot);
            return;
        }
    }
}

void BreathStart()
{
    fire.breathing = 0;
    if (dragon.onGround != 1 || !FrameKeyDown(GAME_FIRE))
        return;
    fire.breathing = 1;
    if (fire.pose < kFullPose)
        return;

    for (int i = 0; i < 16; i++) {
        if (fire.alive[i] != 0)
            continue;
        fire.dir[i] = dragon.facing;
        fire.alive[i] = 1;
        fire.base[i] = dragon.translation;
        // Slot 0 comes free every 16 frames of breath: one sound per 16 particles.
        if (i == 0)
            StartFireSound(MatrixGetTranslation(fire.base[0]));
        break;
    }

    Mat4 mouth = MatrixTranslation(0, 3, 3) * dragon.bodyWorld;
    fire.light.Position = MatrixGetTranslation(mouth);
    device->SetLight(kFireLight, fire.light);
    device->LightEnable(kFireLight, true);
}

// Keeps the nearer of the current choice and a candidate; a tie keeps the earlier one.
static void Consider(Vec3 point, bool *found, float *bestSq, Vec3 *best)
{
    Vec3 v = point - dragon.pos;
    float sq = Vec3Dot(v, v);
    if (!*found || sq < *bestSq) {
        *found = true;
        *bestSq = sq;
        *best = point;
    }
}

void AimBreath()
{
    dragon.headingMatrix = MatrixRotationY(dragon.heading * kDegToRad);
    dragon.facing = Vec3TransformNormal({0, 0, 1}, dragon.headingMatrix);

    bool found = false;
    float bestSq = 0;
    Vec3 target = {0, 0, 0};
    Consider(MatrixGetTranslation(candles[0].stand), &found, &bestSq, &target);
    Consider(MatrixGetTranslation(candles[1].stand), &found, &bestSq, &target);
    if (stage.number >= 3) {
        if (workshop.ropeBurnt == 0) {
            Vec3 knot = MatrixGetTranslation(workshop.ropeWorld[0]);
            Consider({knot.x - 0.3f, knot.y, knot.z - 0.5f}, &found, &bestSq, &target);
        }
        for (int k = 0; k < 3; k++)
            if (workshop.woodBoxGone[k] != 1)
                Consider(workshop.woodBoxPos[k], &found, &bestSq, &target);
    }

    // Only the nearest candidate counts, even when it is out of reach.
    Vec3 aim = target - dragon.pos;
    if ((float)std::sqrt((double)Vec3Dot(aim, aim)) >= 9)
        return;
    aim.y = 0;
    aim = Vec3Normalize(aim);
    float a = AngleDegrees(dragon.facing, aim);
    if (a < 70 && a >= 0.0001f) // at most 5 degrees a frame
        dragon.heading = TurnToward(dragon.heading, aim, dragon.facing, a < 5 ? a : 5);
}

void BreathPose()
{
    if (fire.breathing == 1) {
        if (fire.pose < kFullPose) {
            fire.pose = (float)(fire.pose + 1.5);
            if (fire.pose >= kFullPose)
                fire.pose = kFullPose;
        }
        return;
    }
    if (fire.pose > 0) {
        fire.pose = (float)(fire.pose - 2.0);
        if (fire.pose < 0)
            fire.pose = 0;
    }
    device->LightEnable(kFireLight, false);
}

void TakeRayOrigin()
{
    fire.rayOrigin = {dragon.pos.x, dragon.pos.y + 1, dragon.pos.z};
}

// Any face within range counts, floor or wall alike.
static bool Burns(const MeshAsset &asset, const Mat4 &world, Vec3 dir)
{
    uint32_t face = 0;
    float dist = 0;
    return RayHitMesh(asset, world, fire.rayOrigin, dir, &face, &dist) && dist < kBurnRange;
}

void BurningRay()
{
    if (fire.pose < kFullPose)
        return;
    Vec3 dir = Vec3TransformCoord({0, 0, 1}, MatrixRotationY(dragon.heading * kDegToRad));

    if (Burns(meshCandleStand, candles[0].stand, dir))
        candles[0].lit = 1;
    if (Burns(meshCandleStand, candles[1].stand, dir))
        candles[1].lit = 1;
    if (stage.number != 3)
        return;
    for (int k = 0; k < 3; k++) {
        if (workshop.woodBoxGone[k] == 1 || !Burns(meshWoodBox, workshop.woodBoxWorld[k], dir))
            continue;
        workshop.woodBoxRemain[k] = workshop.woodBoxRemain[k] - 1;
        if (workshop.woodBoxRemain[k] <= 0)
            workshop.woodBoxGone[k] = 1;
    }
    // Only the first segment of the rope catches fire.
    if (Burns(meshRope, workshop.ropeWorld[0], dir))
        workshop.ropeBurnt = 1;
}
