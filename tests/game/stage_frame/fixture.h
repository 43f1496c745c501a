// fixture.h -- a recording device, tiny meshes on disk and the random-sequence tracker
#pragma once

#include <array>
#include <string>
#include <vector>

#include "assets/mesh_asset.h"
#include "platform/headless/headless_gfx.h"

// The headless device, also noting which lights were on at every draw.
struct TestDevice : HeadlessDevice {
    std::vector<std::array<bool, 4>> lightsAtDraw; // parallel to draws

    void BeginScene() override;
    void DrawQuadFan(const QuadVertex v[4]) override;
    void DrawMeshRange(MeshBuffers *mb, int firstIndex, int indexCount) override;
    void SpriteDraw(Texture *t, const SourceRect &src, uint32_t argb) override;
};

extern TestDevice *testDevice;

struct Tri {
    Vec3 a, b, c;
};

// Writes an X file with the triangles and one material whose diffuse red is `id`.
void WriteXFile(const std::string &path, const std::vector<Tri> &tris, float id);
// A wall across z at mesh z `z`, facing -z, spanning x and y -50..50 (mesh units).
std::vector<Tri> WallAcrossZ(float z);
// One small level triangle high above everything: loadable, drawable, never in the way.
std::vector<Tri> OutOfTheWay();

// The id written into the named file of XFile/ ("map2-01" ...).
float FileId(const char *name);
float MaterialId(const MeshAsset &asset);

// Creates the device, the sound layer, a content folder with every mesh file the
// stages load (chdir into it), the whole-run meshes and the textures. Once per process.
void SetUpStageWorld();
// Reloads an asset from a file holding these triangles.
void LoadTris(MeshAsset &asset, const char *file, const std::vector<Tri> &tris);

// Names of this frame's draws: the mesh asset drawn, "quad" or "sprite".
std::vector<std::string> DrawNames();
const char *AssetName(MeshBuffers *mb);

// The sound operations of the frame as "Op slot" strings.
std::vector<std::string> SoundOps();
// The numbers logged with the first such operation of the frame.
std::vector<float> SoundOpNumbers(const char *op, const char *slot);

// Where the game's random generator stands: draws three numbers and finds them in the
// known sequence. Returns the count of numbers drawn so far; the three are counted.
long RandPosition();
unsigned RandStateAt(long position); // generator state after `position` draws
