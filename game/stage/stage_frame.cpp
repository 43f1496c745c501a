// stage_frame.cpp -- the stage scene's frame and the chase camera
#include "stage/stage_frame.h"

#include "assets/mesh_asset.h"
#include "assets/probe.h"
#include "audio/sound.h"
#include "platform/gfx.h"
#include "render/draw_stage.h"
#include "shell/scene.h"
#include "stage/animate.h"
#include "stage/door.h"
#include "stage/locomotion.h"
#include "stage/pendulum.h"
#include "stage/setup.h"
#include "stage/update.h"
#include "stage/wall.h"

Vec3 cameraEye;
Vec3 cameraAt = {0, 0, 1};
Vec3 cameraUp = {0, 1, 0};
Mat4 rootHistory[15];
Mat4 yawMatrix = MatrixIdentity();

static const float kArm = 13.0f;
static const float kNothingHit = 1000.0f;

// The nearest wall along the camera ray; an empty slot is never probed.
static void ProbeCamera(Vec3 origin, Vec3 dir, const MeshAsset &asset, const Mat4 &world,
                        float *best)
{
    if (!asset.mesh)
        return;
    float d;
    ProbeMesh(origin, dir, 1.0f, asset, world, &d);
    if (d > 0 && d < *best)
        *best = d;
}

void PlaceCamera()
{
    yawMatrix = MatrixRotationY(viewYaw * kDegToRad);
    Mat4 cameraRotation = MatrixRotationX(viewPitch * kDegToRad) * yawMatrix;
    Vec3 arm = Vec3TransformNormal({0, 0, -kArm}, cameraRotation);
    cameraAt = Vec3TransformCoord({0, 4, 0}, rootHistory[14]);

    // The ray from the dragon toward where the camera would stand at full distance.
    Vec3 origin = dragonPos + Vec3{0, 1, 0};
    Vec3 target = MatrixGetTranslation(bodyWorld) + arm;
    Vec3 dir = Vec3Normalize(target - origin);

    mapWorld0 = MatrixTranslation(0, 0, 0) * MatrixScaling(8, 8, 8);
    Mat4 doorWorld = DoorWorld();

    float best = kNothingHit;
    Solid solids[kMaxSolids];
    int count = ListSolids(solids, &doorWorld);
    for (int i = 0; i < count; i++)
        ProbeCamera(origin, dir, *solids[i].asset, *solids[i].world, &best);

    // A wall within the arm pulls the camera in and lifts it so it still sees over the dragon.
    Vec3 v = {0, 0, -kArm};
    if (best >= 0 && best <= kArm)
        v = {0, 5.652174f - best / 2.3f, -best};
    cameraEye = Vec3TransformNormal(v, cameraRotation) + MatrixGetTranslation(rootHistory[14]);

    ListenerSetPosition(cameraEye);
    ListenerSetOrientation(Vec3Normalize(cameraAt - cameraEye), cameraUp);

    device->SetTransform(TS_VIEW, MatrixLookAtLH(cameraEye, cameraAt, cameraUp));
    device->SetTransform(TS_PROJECTION,
                         MatrixPerspectiveFovLH(3.14159265f / 3.0f, 4.0f / 3.0f, 1.0f, 2000.0f));
}

void ShiftRootHistory()
{
    for (int i = 14; i > 0; i--)
        rootHistory[i] = rootHistory[i - 1];
    rootHistory[0] = rootMatrix;
    // Only height and heading lag; the camera follows walking at once.
    for (int i = 0; i < 15; i++) {
        rootHistory[i]._41 = rootMatrix._41;
        rootHistory[i]._43 = rootMatrix._43;
    }
}

void StageFrame()
{
    if (!(FrameKeyDown(GAME_BACK))) {
        escLatch = 0;
    } else if (escLatch == 0) {
        // Back to the title at once: nothing of this frame is updated, drawn or shown.
        RewindCrackles();
        ReturnToTitle();
        return;
    }

    UpdateStage();
    device->BeginScene();
    device->Clear(0xFF000000, 1.0f);
    PlaceCamera();
    if (stageNo == 3)
        SwingPendulum();
    DrawStage();
    DoorTest();
    DrawOverlays(OVERLAY_STAGE);
    device->EndScene();
    device->Present();
}
