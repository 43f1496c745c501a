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

CameraState camera;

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
    camera.yawMatrix = MatrixRotationY(camera.yaw * kDegToRad);
    Mat4 cameraRotation = MatrixRotationX(camera.pitch * kDegToRad) * camera.yawMatrix;
    Vec3 arm = Vec3TransformNormal({0, 0, -kArm}, cameraRotation);
    camera.at = Vec3TransformCoord({0, 4, 0}, camera.rootHistory[14]);

    // The ray from the dragon toward where the camera would stand at full distance.
    Vec3 origin = dragon.pos + Vec3{0, 1, 0};
    Vec3 target = MatrixGetTranslation(dragon.bodyWorld) + arm;
    Vec3 dir = Vec3Normalize(target - origin);

    stage.mapWorld[0] = MatrixTranslation(0, 0, 0) * MatrixScaling(8, 8, 8);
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
    camera.eye =
        Vec3TransformNormal(v, cameraRotation) + MatrixGetTranslation(camera.rootHistory[14]);

    ListenerSetPosition(camera.eye);
    ListenerSetOrientation(Vec3Normalize(camera.at - camera.eye), camera.up);

    device->SetTransform(TS_VIEW, MatrixLookAtLH(camera.eye, camera.at, camera.up));
    device->SetTransform(TS_PROJECTION,
                         MatrixPerspectiveFovLH(3.14159265f / 3.0f, 4.0f / 3.0f, 1.0f, 2000.0f));
}

void ShiftRootHistory()
{
    for (int i = 14; i > 0; i--)
        camera.rootHistory[i] = camera.rootHistory[i - 1];
    camera.rootHistory[0] = dragon.rootMatrix;
    // Only height and heading lag; the camera follows walking at once.
    for (int i = 0; i < 15; i++) {
        camera.rootHistory[i]._41 = dragon.rootMatrix._41;
        camera.rootHistory[i]._43 = dragon.rootMatrix._43;
    }
}

void StageFrame()
{
    if (!FrameKeyDown(GAME_BACK)) {
        scenes.escapeLatch = 0;
    } else if (scenes.escapeLatch == 0) {
        // Back to the title at once: nothing of this frame is updated, drawn or shown.
        RewindCrackles();
        ReturnToTitle();
        return;
    }

    UpdateStage();
    device->BeginScene();
    device->Clear(0xFF000000, 1.0f);
    PlaceCamera();
    if (stage.number == 3)
        SwingPendulum();
    DrawStage();
    DoorTest();
    DrawOverlays(OVERLAY_STAGE);
    device->EndScene();
    device->Present();
}
