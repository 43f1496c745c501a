// ghost.cpp -- the best run's dragon, translucent, beside the player's
#include "render/ghost.h"

#include "assets/mesh_asset.h"
#include "platform/gfx.h"
#include "stage/animate.h"
#include "stage/candles.h"

// A pale blue, see-through: the dragon's own shading shows, but never its colours.
static const ColorValue kGhostTint = {0.55f, 0.75f, 1.0f, 0.38f};

// While this is false, the copy in ghost is stale and DrawGhost returns before reading it.
static bool shown;
static GhostFrame ghost;

// Copies the frame, so the caller's need not outlive the call; null only hides the ghost and
// leaves the old copy.
void GhostShow(const GhostFrame *frame)
{
    shown = frame != nullptr;
    if (frame)
        ghost = *frame;
}

static void DrawGhostMesh(MeshAsset &asset, const Mat4 &world)
{
    device->SetTransform(TS_WORLD, world);
    for (uint32_t i = 0; i < asset.materialCount; i++) {
        // A copy, because the live dragon is drawn from the same assets and must keep its own
        // materials.
        Material m = asset.materials[i];
        m.Diffuse = kGhostTint;
        m.Ambient = kGhostTint;
        m.Emissive = {0.12f, 0.16f, 0.24f, 0};
        device->SetMaterial(m);
        device->SetTexture(nullptr);
        DrawSubset(asset.mesh, i);
    }
}

void DrawGhost()
{
    if (!shown)
        return;
    const GhostFrame &g = ghost;
    // The turn about y is filled in from the stored cosine and sine, with no angle needed: cosine
    // 0 and sine 1 carry local +z to +x.
    Mat4 heading = MatrixIdentity();
    heading._11 = g.cosHeading;
    heading._13 = -g.sinHeading;
    heading._31 = g.sinHeading;
    heading._33 = g.cosHeading;
    // Halving as float keeps the half degrees: a wing2 of 45 becomes 22.5.
    DragonPose pose = {g.pos, heading, g.bow2 / 2.0f, g.tail, g.leg, g.sway, g.wing2 / 2.0f};
    DragonParts p;
    PoseDragon(pose, &p);

    // Lit as the dragon is, and behind itself nowhere: it writes no depth.
    if (candles[0].lit != 0)
        device->LightEnable(1, false);
    if (candles[1].lit != 0)
        device->LightEnable(3, false);
    device->SetRenderState(RS_ZWRITEENABLE, 0);
    DrawGhostMesh(meshBody, p.body);
    const struct {
        MeshAsset *mesh;
        const Mat4 *part;
    } parts[] = {{&meshTail, &p.tail},   {&meshLFoot, &p.lFoot}, {&meshRFoot, &p.rFoot},
                 {&meshLHand, &p.lHand}, {&meshRHand, &p.rHand}, {&meshRWing, &p.rWing},
                 {&meshLWing, &p.lWing}, {&meshHead, &p.head},   {&meshJaw, &p.jaw}};
    // Part matrices are relative to the body, so the body's matrix is multiplied in last.
    for (const auto &part : parts)
        DrawGhostMesh(*part.mesh, *part.part * p.body);
    device->SetRenderState(RS_ZWRITEENABLE, 1);
    if (candles[0].lit != 0)
        device->LightEnable(1, true);
    if (candles[1].lit != 0)
        device->LightEnable(3, true);
}
