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
#include "stage/particle_sets.h"
#include "stage/setup.h"

int breathing;
float breathPose;
Vec3 rayOrigin;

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
    breathing = 0;
    if (onGround != 1 || !(FrameKeyDown(GAME_FIRE)))
        return;
    breathing = 1;
    if (breathPose < kFullPose)
        return;

    for (int i = 0; i < 16; i++) {
        if (fireAlive[i] != 0)
            continue;
        fireDir[i] = facingDir;
        fireAlive[i] = 1;
        fireBase[i] = dragonTranslation;
        // Slot 0 comes free every 16 frames of breath: one sound per 16 particles.
        if (i == 0)
            StartFireSound(MatrixGetTranslation(fireBase[0]));
        break;
    }

    Mat4 mouth = MatrixTranslation(0, 3, 3) * bodyWorld;
    fireLight.Position = MatrixGetTranslation(mouth);
    device->SetLight(kFireLight, fireLight);
    device->LightEnable(kFireLight, true);
}

// Keeps the nearer of the current choice and a candidate; a tie keeps the earlier one.
static void Consider(Vec3 point, bool *found, float *bestSq, Vec3 *best)
{
    Vec3 v = point - dragonPos;
    float sq = Vec3Dot(v, v);
    if (!*found || sq < *bestSq) {
        *found = true;
        *bestSq = sq;
        *best = point;
    }
}

void AimBreath()
{
    headingMatrix = MatrixRotationY(dragonHeading * kDegToRad);
    facingDir = Vec3TransformNormal({0, 0, 1}, headingMatrix);

    bool found = false;
    float bestSq = 0;
    Vec3 target = {0, 0, 0};
    Consider(MatrixGetTranslation(candle1Matrix), &found, &bestSq, &target);
    Consider(MatrixGetTranslation(candle2Matrix), &found, &bestSq, &target);
    if (stageNo >= 3) {
        if (ropeBurnt == 0) {
            Vec3 knot = MatrixGetTranslation(ropeWorld[0]);
            Consider({knot.x - 0.3f, knot.y, knot.z - 0.5f}, &found, &bestSq, &target);
        }
        for (int k = 0; k < 3; k++)
            if (woodBoxGone[k] != 1)
                Consider(woodBoxPos[k], &found, &bestSq, &target);
    }

    // Only the nearest candidate counts, even when it is out of reach.
    Vec3 aim = target - dragonPos;
    if ((float)std::sqrt((double)Vec3Dot(aim, aim)) >= 9)
        return;
    aim.y = 0;
    aim = Vec3Normalize(aim);
    float a = AngleDegrees(facingDir, aim);
    if (a < 70 && a >= 0.0001f) // at most 5 degrees a frame
        dragonHeading = TurnToward(dragonHeading, aim, facingDir, a < 5 ? a : 5);
}

void BreathPose()
{
    if (breathing == 1) {
        if (breathPose < kFullPose) {
            breathPose = (float)(breathPose + 1.5);
            if (breathPose >= kFullPose)
                breathPose = kFullPose;
        }
        return;
    }
    if (breathPose > 0) {
        breathPose = (float)(breathPose - 2.0);
        if (breathPose < 0)
            breathPose = 0;
    }
    device->LightEnable(kFireLight, false);
}

void TakeRayOrigin()
{
    rayOrigin = {dragonPos.x, dragonPos.y + 1, dragonPos.z};
}

// Any face within range counts, floor or wall alike.
static bool Burns(const MeshAsset &asset, const Mat4 &world, Vec3 dir)
{
    uint32_t face = 0;
    float dist = 0;
    return RayHitMesh(asset, world, rayOrigin, dir, &face, &dist) && dist < kBurnRange;
}

void BurningRay()
{
    if (breathPose < kFullPose)
        return;
    Vec3 dir = Vec3TransformCoord({0, 0, 1}, MatrixRotationY(dragonHeading * kDegToRad));

    if (Burns(meshCandleStand, candle1Matrix, dir))
        candle1Lit = 1;
    if (Burns(meshCandleStand, candle2Matrix, dir))
        candle2Lit = 1;
    if (stageNo != 3)
        return;
    for (int k = 0; k < 3; k++) {
        if (woodBoxGone[k] == 1 || !Burns(meshWoodBox, woodBoxWorld[k], dir))
            continue;
        woodBoxRemain[k] = woodBoxRemain[k] - 1;
        if (woodBoxRemain[k] <= 0)
            woodBoxGone[k] = 1;
    }
    // Only the first segment of the rope catches fire.
    if (Burns(meshRope, ropeWorld[0], dir))
        ropeBurnt = 1;
}
