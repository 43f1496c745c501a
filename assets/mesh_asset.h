// mesh_asset.h -- meshes with their materials and textures, and the game's mesh globals
#pragma once

#include <cstdint>

#include "assets/mesh_file.h"
#include "platform/gfx.h"

struct MeshAsset {
    Mesh *mesh;
    uint32_t materialCount;
    Material *materials; // ambient replaced by diffuse
    Texture **textures;  // null where the material names none or it failed to load
};

extern MeshAsset meshMap0, meshMap1, meshMap2;
extern MeshAsset meshFallBlock, meshWoodBox, meshWoodBoxBurn, meshMetalBox;
extern MeshAsset meshCandleStand, meshDoor, meshRope;
extern MeshAsset meshBody, meshHead, meshTail, meshLFoot, meshRFoot, meshLHand, meshRHand,
    meshLWing, meshRWing, meshJaw;

void LoadMesh(MeshAsset &asset, const char *path); // a missing or broken file is fatal
void DrawMesh(MeshAsset &asset);
void DrawMeshAlpha(MeshAsset &asset, float alpha);
void CloneForProbe(MeshAsset &asset);
void ReleaseMesh(MeshAsset &asset);
