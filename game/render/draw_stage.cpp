// draw_stage.cpp -- drawing a stage frame in its fixed order
#include "render/draw_stage.h"

#include <cmath>

#include "assets/mesh_asset.h"
#include "assets/texture.h"
#include "platform/gfx.h"
#include "render/ghost.h"
#include "render/particles.h"
#include "shell/scene.h"
#include "stage/animate.h"
#include "stage/candles.h"
#include "stage/door.h"
#include "stage/ground.h"
#include "stage/locomotion.h"
#include "stage/setup.h"
#include "stage/stage_frame.h"
#include "stage/wall.h"
#include "stage/workshop.h"

// Darker with distance, so the corridor beyond the door fades into black.
static const uint32_t kShadeColor[4] = {0x64000000, 0x82000000, 0xA0000000, 0xBE000000};

static void DrawAt(MeshAsset &mesh, const Mat4 &world)
{
    device->SetTransform(TS_WORLD, world);
    DrawMesh(mesh);
}

static void DrawWorkshop()
{
    if (workshop.ropeBurnt == 0)
        for (int k = 0; k < 12; k++)
            DrawAt(meshRope, workshop.ropeWorld[k]);
    for (int k = 0; k < 6; k++)
        DrawAt(meshMetalBox, workshop.metalBoxWorld[k]);
    // A burning box fades from wood to char.
    for (int k = 0; k < 3; k++) {
        if (workshop.woodBoxGone[k] == 1)
            continue;
        device->SetTransform(TS_WORLD, workshop.woodBoxWorld[k]);
        DrawMeshAlpha(meshWoodBox, workshop.woodBoxRemain[k] / 100.0f);
        DrawMeshAlpha(meshWoodBoxBurn, (100 - workshop.woodBoxRemain[k]) / 100.0f);
    }
    DrawAt(meshFallBlock, workshop.fallBlockWorld);
}

// The dragon from its feet to the top of its head.
static const float kDragonHeight = 3.85f;

float DragonAlpha()
{
    // How near the camera is to the dragon: to the nearest point of the line from its feet
    // to the top of its head. A wall right behind lifts the camera over the dragon's head,
    // so its middle would stay well away while the view fills with its back.
    float top = dragon.pos.y + kDragonHeight;
    float y = camera.eye.y < dragon.pos.y ? dragon.pos.y : camera.eye.y > top ? top : camera.eye.y;
    Vec3 d = camera.eye - Vec3{dragon.pos.x, y, dragon.pos.z};
    float dist = std::sqrt(Vec3Dot(d, d));
    if (dist >= kDragonHeight)
        return 1.0f;
    // From a third of its height in, the dragon is a faint shape the view passes through.
    float t = (dist - kDragonHeight / 3) / (kDragonHeight - kDragonHeight / 3);
    return 0.2f + 0.8f * (t < 0 ? 0 : t);
}

static void DrawDragonPart(MeshAsset &mesh, const Mat4 &world, float alpha)
{
    device->SetTransform(TS_WORLD, world);
    if (alpha < 1.0f)
        DrawMeshAlpha(mesh, alpha);
    else
        DrawMesh(mesh);
}

// The part matrices become world matrices here; the animation rebuilds them every frame.
static void DrawPart(MeshAsset &mesh, Mat4 &part, float alpha)
{
    part = part * dragon.bodyWorld;
    DrawDragonPart(mesh, part, alpha);
}

// A camera pushed closer than the dragon is tall sees through it; what lies behind it is
// drawn after it and must not be hidden by its depth.
static void DrawDragon()
{
    float alpha = DragonAlpha();
    if (alpha < 1.0f)
        device->SetRenderState(RS_ZWRITEENABLE, 0);
    DrawDragonPart(meshBody, dragon.bodyWorld, alpha);
    DrawPart(meshTail, dragon.tailMatrix, alpha);
    DrawPart(meshLFoot, dragon.lFootMatrix, alpha);
    DrawPart(meshRFoot, dragon.rFootMatrix, alpha);
    DrawPart(meshLHand, dragon.lHandMatrix, alpha);
    DrawPart(meshRHand, dragon.rHandMatrix, alpha);
    DrawPart(meshRWing, dragon.rWingMatrix, alpha);
    DrawPart(meshLWing, dragon.lWingMatrix, alpha);
    DrawPart(meshHead, dragon.headMatrix, alpha);
    DrawPart(meshJaw, dragon.jawMatrix, alpha);
    if (alpha < 1.0f)
        device->SetRenderState(RS_ZWRITEENABLE, 1);
}

static void BuildShadePlane(QuadVertex q[4], int k)
{
    float z = (float)(0.6 * k + door.pos.z + 3);
    float left = door.pos.x - 10, right = door.pos.x + 10;
    float top = door.pos.y + 15, bottom = door.pos.y - 11;
    uint32_t c = kShadeColor[k];
    q[0] = {left, top, z, c, 0, 0};
    q[1] = {left, bottom, z, c, 0, 0};
    q[2] = {right, bottom, z, c, 0, 0};
    q[3] = {right, top, z, c, 0, 0};
}

void DrawStage()
{
    static const uint32_t shadowColor = 0x96FFFFFF;
    const QuadVertex shadow[4] = {{-1.5f, 0, 1.5f, shadowColor, 0, 0},
                                  {-1.5f, 0, -1.5f, shadowColor, 0, 1},
                                  {1.5f, 0, -1.5f, shadowColor, 1, 1},
                                  {1.5f, 0, 1.5f, shadowColor, 1, 0}};

    stage.mapWorld[0] = MatrixScaling(8, 8, 8) * MatrixTranslation(0, 0, 0);
    DrawAt(meshMap0, stage.mapWorld[0]);
    if (stage.number >= 2) {
        DrawAt(meshMap1, stage.mapWorld[1]);
        DrawAt(meshMap2, stage.mapWorld[2]);
    }
    if (stage.number == 3)
        DrawWorkshop();

    // The candle lights never light the dragon.
    if (candles[0].lit != 0)
        device->LightEnable(1, false);
    if (candles[1].lit != 0)
        device->LightEnable(3, false);
    DrawDragon();
    if (candles[0].lit != 0)
        device->LightEnable(1, true);
    if (candles[1].lit != 0)
        device->LightEnable(3, true);

    DrawAt(meshCandleStand, candles[0].stand);
    DrawAt(meshCandleStand, candles[1].stand);
    DrawAt(meshDoor, DoorWorld());
    DrawGhost(); // see-through, so after everything solid

    // The shade planes are plain black: drawn untextured, only their alpha shows.
    device->SetRenderState(RS_LIGHTING, 0);
    device->SetRenderState(RS_ZWRITEENABLE, 0);
    device->SetTransform(TS_WORLD, MatrixIdentity());
    device->SetTexture(nullptr);
    for (int k = 0; k < 4; k++) {
        QuadVertex plane[4];
        BuildShadePlane(plane, k);
        device->DrawQuadFan(plane);
    }

    device->SetRenderState(RS_DESTBLEND, BLEND_ONE);
    DrawParticles();
    device->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);

    device->SetTexture(texShade);
    device->SetTransform(TS_WORLD, dragon.shadowWorld);
    device->DrawQuadFan(shadow);
    device->SetTexture(nullptr);

    device->SetRenderState(RS_ZWRITEENABLE, 1);
    device->SetRenderState(RS_LIGHTING, 1);

    // One texel of the black fade texture stretched over the screen.
    device->SpriteSetTransform(MatrixTranslation(0, 0, 0) * MatrixScaling(640, 480, 1));
    device->SpriteBegin();
    device->SpriteDraw(texFade, {1, 1, 2, 2}, (uint32_t)(scenes.fadeAlpha & 0xFF) << 24);
    device->SpriteEnd();
}
