// props.h -- the stage objects and the dragon, as meshes in their own units
#pragma once

#include "builder/xmesh.h"

// Scenery drawn at scale 8: mesh units are world / 8.
void BuildDoor(XMeshData &m);
void BuildFallBlock(XMeshData &m);
void BuildWoodBox(XMeshData &m, bool burnt);
void BuildMetalBox(XMeshData &m);
// Drawn at scale 1.
void BuildCandleStand(XMeshData &m);
void BuildRope(XMeshData &m);

enum DragonPart {
    DragonBody,
    DragonHead,
    DragonTail,
    DragonLFoot,
    DragonRFoot,
    DragonLHand,
    DragonRHand,
    DragonLWing,
    DragonRWing,
    DragonJaw,
    DragonPartCount
};
extern const char *const dragonPartFile[DragonPartCount]; // "doragon_body.x", ...
void BuildDragonPart(XMeshData &m, DragonPart part);
