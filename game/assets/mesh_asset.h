// mesh_asset.h -- meshes with their materials and textures, and the game's mesh globals
#pragma once

#include <cstdint>
#include <vector>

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

// A mesh slot and the file it is loaded from; probed meshes are cloned for the ray probes.
struct MeshFile {
    MeshAsset *asset;
    const char *path;
    bool probed;
};

void LoadMeshFiles(const MeshFile *files, int count); // in order, then the clones
void LoadMeshes();                                    // the meshes that serve the whole run
void ReleaseMeshes();                                 // every mesh slot, the stages' too
void MeshFiles(std::vector<const char *> *files);     // appends the files LoadMeshes reads

void LoadMesh(MeshAsset &asset, const char *path); // a missing or broken file is fatal
void DrawMesh(MeshAsset &asset);
void DrawMeshAlpha(MeshAsset &asset, float alpha);
void CloneForProbe(MeshAsset &asset);
void ReleaseMesh(MeshAsset &asset);
