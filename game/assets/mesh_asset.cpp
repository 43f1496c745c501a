// mesh_asset.cpp -- meshes with their materials and textures, and the game's mesh globals
#include "assets/mesh_asset.h"

#include <new>
#include <string>

#include "assets/texture.h"
#include "shell/fatal.h"

MeshAsset meshMap0, meshMap1, meshMap2;
MeshAsset meshFallBlock, meshWoodBox, meshWoodBoxBurn, meshMetalBox;
MeshAsset meshCandleStand, meshDoor, meshRope;
MeshAsset meshBody, meshHead, meshTail, meshLFoot, meshRFoot, meshLHand, meshRHand, meshLWing,
    meshRWing, meshJaw;

// Every mesh slot, in the order shutdown releases them. Those with a file serve the
// whole run and are loaded at start-up in this order; the stage starts fill the others.
static const MeshFile meshTable[] = {
    {&meshMap0, nullptr, false},
    {&meshCandleStand, "XFile/candlestand.x", false},
    {&meshDoor, "XFile/door.x", true},
    {&meshMap1, nullptr, false},
    {&meshMap2, nullptr, false},
    {&meshRope, "XFile/rope.x", false},
    {&meshWoodBox, nullptr, false},
    {&meshMetalBox, nullptr, false},
    {&meshFallBlock, nullptr, false},
    {&meshWoodBoxBurn, nullptr, false},
    {&meshBody, "XFile/doragon_body.x", false},
    {&meshHead, "XFile/doragon_head.x", false},
    {&meshTail, "XFile/doragon_tail.x", false},
    {&meshLFoot, "XFile/doragon_Lfoot.x", false},
    {&meshRFoot, "XFile/doragon_Rfoot.x", false},
    {&meshLHand, "XFile/doragon_Lhand.x", false},
    {&meshRHand, "XFile/doragon_Rhand.x", false},
    {&meshLWing, "XFile/doragon_Lwing.x", false},
    {&meshRWing, "XFile/doragon_Rwing.x", false},
    {&meshJaw, "XFile/doragon_jaw.x", false},
};
static const int kMeshSlots = int(sizeof meshTable / sizeof meshTable[0]);

void LoadMeshFiles(const MeshFile *files, int count)
{
    for (int i = 0; i < count; i++)
        if (files[i].path)
            LoadMesh(*files[i].asset, files[i].path);
    for (int i = 0; i < count; i++)
        if (files[i].path && files[i].probed)
            CloneForProbe(*files[i].asset);
}

void LoadMeshes()
{
    LoadMeshFiles(meshTable, kMeshSlots);
}

void ReleaseMeshes()
{
    for (const MeshFile &m : meshTable)
        ReleaseMesh(*m.asset);
}

void MeshFiles(std::vector<const char *> *files)
{
    for (const MeshFile &m : meshTable)
        if (m.path)
            files->push_back(m.path);
}

void LoadMesh(MeshAsset &asset, const char *path)
{
    std::vector<XMaterial> mats;
    std::string error;
    MeshAsset fresh = {};
    try {
        // The ray search structure costs hundreds of bytes a face: only the meshes that
        // are probed get it, in CloneForProbe.
        Mesh *m = LoadMeshFromX(path, &mats, &error, false);
        // Every asset the game loads is drawn or probed, so it cannot go on without it.
        if (!m)
            FatalError(error.c_str());
        uint32_t n = (uint32_t)mats.size();
        fresh.mesh = m;
        fresh.materialCount = n;
        fresh.materials = new Material[n];
        fresh.textures = new Texture *[n]();
        for (uint32_t i = 0; i < n; i++) {
            fresh.materials[i] = mats[i].mat;
            fresh.materials[i].Ambient = fresh.materials[i].Diffuse;
            // A missing or broken texture warns in the loader and draws untextured.
            const std::string &tex = mats[i].textureFilename;
            fresh.textures[i] = tex.empty() ? nullptr : CreateTextureFromFile(tex.c_str());
        }
    } catch (const std::bad_alloc &) {
        FatalError((std::string(path) + ": out of memory").c_str());
    }
    // The new mesh first, then the old one goes: a texture both use stays on the device.
    ReleaseMesh(asset);
    asset = fresh;
}

void DrawMesh(MeshAsset &asset)
{
    for (uint32_t i = 0; i < asset.materialCount; i++) {
        device->SetMaterial(asset.materials[i]);
        device->SetTexture(asset.textures[i]);
        DrawSubset(asset.mesh, i);
    }
}

void DrawMeshAlpha(MeshAsset &asset, float alpha)
{
    for (uint32_t i = 0; i < asset.materialCount; i++) {
        Material m = asset.materials[i]; // the stored materials never change
        m.Diffuse.a = alpha;
        device->SetMaterial(m);
        device->SetTexture(asset.textures[i]);
        DrawSubset(asset.mesh, i);
    }
}

void CloneForProbe(MeshAsset &asset)
{
    // A loaded mesh is already in the probe layout (32-byte vertices, 16-bit indices in
    // face order, subsets kept); what it gains is the structure the ray search walks.
    static_assert(sizeof(MeshVertex) == 32 && sizeof(uint16_t) == 2, "probe layout");
    if (!asset.mesh || asset.mesh->accel)
        return;
    try {
        BuildMeshAccel(asset.mesh);
    } catch (const std::bad_alloc &) {
        FatalError("out of memory while preparing a mesh for the ray probes");
    }
}

void ReleaseMesh(MeshAsset &asset)
{
    if (!asset.mesh)
        return;
    delete[] asset.materials;
    for (uint32_t i = 0; i < asset.materialCount; i++) {
        ReleaseTextureFile(asset.textures[i]);
        asset.textures[i] = nullptr;
    }
    delete[] asset.textures;
    ReleaseMeshObject(asset.mesh);
    asset.mesh = nullptr;
    asset.materials = nullptr;
    asset.textures = nullptr;
    asset.materialCount = 0;
}
