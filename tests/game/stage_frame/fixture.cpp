// fixture.cpp -- a recording device, tiny meshes on disk and the random-sequence tracker
#include "fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

#include "assets/texture.h"
#include "audio/sound.h"
#include "platform/headless/headless.h"
#include "render/particles.h"
#include "shell/startup.h"
#include "stage/breath.h"
#include "stage/candles.h"
#include "stage/jump.h"
#include "stage/locomotion.h"

// Builds the world the stage tests run in and turns its logs into values they can compare.
// SetUpStageWorld installs the recording device, writes a small mesh file for every name the
// stages load and fills the mesh and texture globals, so it has to run before the other helpers
// that touch them. Each mesh file carries its own id as a material colour, which links a loaded
// asset back to its file. The rest reads back draws, sounds and the position in the random
// sequence.
TestDevice *testDevice;

void TestDevice::BeginScene()
{
    HeadlessDevice::BeginScene();
    // Cleared together with the draw log, so that entry i of both lists belongs to the same draw.
    lightsAtDraw.clear();
}

static std::array<bool, 4> Lights(const bool on[4])
{
    // Copies the flags, because the device's own array changes as lights are switched later in the
    // frame.
    return {on[0], on[1], on[2], on[3]};
}

void TestDevice::DrawQuadFan(const QuadVertex v[4])
{
    // The base class records the draw and one light entry follows it. Each of the three overrides
    // adds exactly one, and missing one would shift every later index.
    HeadlessDevice::DrawQuadFan(v);
    lightsAtDraw.push_back(Lights(lightEnabled));
}

void TestDevice::DrawMeshRange(MeshBuffers *mb, int firstIndex, int indexCount)
{
    HeadlessDevice::DrawMeshRange(mb, firstIndex, indexCount);
    lightsAtDraw.push_back(Lights(lightEnabled));
}

void TestDevice::SpriteDraw(Texture *t, const SourceRect &src, uint32_t argb)
{
    HeadlessDevice::SpriteDraw(t, src, argb);
    lightsAtDraw.push_back(Lights(lightEnabled));
}

// Vertices are not shared: triangle i owns vertices 3i to 3i+2, so triangle 1 uses 3, 4 and 5. The
// list must not be empty, because the separator that closes each section is written with the last
// triangle.
void WriteXFile(const std::string &path, const std::vector<Tri> &tris, float id)
{
    FILE *f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::perror(path.c_str());
        std::abort();
    }
    std::fprintf(f, "xof 0302txt 0032\nMesh {\n %zu;\n", tris.size() * 3);
    for (size_t i = 0; i < tris.size(); i++) {
        const Vec3 p[3] = {tris[i].a, tris[i].b, tris[i].c};
        // Nine significant digits are enough to read a float back exactly, so a wall written at
        // some z is loaded at that very z.
        for (int k = 0; k < 3; k++)
            std::fprintf(f, " %.9g;%.9g;%.9g;%s\n", p[k].x, p[k].y, p[k].z,
                         i + 1 == tris.size() && k == 2 ? ";" : ",");
    }
    std::fprintf(f, " %zu;\n", tris.size());
    for (size_t i = 0; i < tris.size(); i++)
        std::fprintf(f, " 3;%zu,%zu,%zu;%s\n", 3 * i, 3 * i + 1, 3 * i + 2,
                     i + 1 == tris.size() ? ";" : ",");
    // There is one material, and every face points to it as number 0.
    std::fprintf(f, " MeshMaterialList {\n  1;\n  %zu;\n", tris.size());
    for (size_t i = 0; i < tris.size(); i++)
        std::fprintf(f, "  0%s\n", i + 1 == tris.size() ? ";;" : ",");
    std::fprintf(f,
                 "  Material {\n   %.9g;0.5;0.5;1.0;;\n   8.0;\n   0.1;0.1;0.1;;\n"
                 "   0.0;0.0;0.0;;\n  }\n }\n}\n",
                 id);
    std::fclose(f);
}

std::vector<Tri> WallAcrossZ(float z)
{
    // Wound so that the face is seen from -z; the probe counts either side anyway.
    return {{{-50, -50, z}, {-50, 50, z}, {50, 50, z}}, {{-50, -50, z}, {50, 50, z}, {50, -50, z}}};
}

std::vector<Tri> OutOfTheWay()
{
    return {{{0, 900, 0}, {0, 900, 1}, {1, 900, 0}}};
}

// A name's place in this list determines its id, and the list also decides which files are
// written, so a mesh that a stage loads must be named here.
static const char *const kFiles[] = {
    "map1-00",       "map2-00",       "map2-01",       "map2-02",       "map4-00",
    "map4-01",       "map4-02",       "fallblock",     "woodbox",       "woodbox_burn",
    "metalbox",      "candlestand",   "door",          "rope",          "doragon_body",
    "doragon_head",  "doragon_tail",  "doragon_Lfoot", "doragon_Rfoot", "doragon_Lhand",
    "doragon_Rhand", "doragon_Lwing", "doragon_Rwing", "doragon_jaw"};

float FileId(const char *name)
{
    for (size_t i = 0; i < sizeof kFiles / sizeof kFiles[0]; i++)
        if (std::strcmp(kFiles[i], name) == 0)
            return (float)(i + 1) / 64.0f;
    return -1;
}

float MaterialId(const MeshAsset &asset)
{
    // Real ids are positive, so -1 marks an asset with no mesh or no material.
    return asset.mesh && asset.materialCount ? asset.materials[0].Diffuse.r : -1;
}

void LoadTris(MeshAsset &asset, const char *file, const std::vector<Tri> &tris)
{
    std::string path = std::string("XFile/") + file + ".x";
    // The id 0.75 lies above every id FileId gives, so a reloaded asset can't be mistaken for an
    // original one. The file itself is overwritten, and later loads of the same name get these
    // triangles too.
    WriteXFile(path, tris, 0.75f);
    LoadMesh(asset, path.c_str());
    CloneForProbe(asset);
}

static Texture *SmallTexture()
{
    Image img;
    img.width = img.height = 2;
    // Two by two texels of four bytes each, all opaque white.
    img.rgba.assign(16, 255);
    return device->CreateTexture(img, 2, 2, FILTER_NONE, 0);
}

void SetUpStageWorld()
{
    static bool done;
    if (done)
        return;
    done = true;
    testDevice = new TestDevice;
    // Has to be set before the render states, meshes and textures below, which go through this
    // pointer.
    device = testDevice;
    // The states start-up leaves, which the drawing expects and restores.
    device->SetRenderState(RS_ALPHABLENDENABLE, 1);
    device->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    device->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    device->SetRenderState(RS_CULLMODE, CULL_CW);
    device->SetRenderState(RS_LIGHTING, 1);
    device->SetRenderState(RS_ZWRITEENABLE, 1);
    SoundStartup(HeadlessSoundOpen);
    dragon.walkDivisor = 5.2f; // as the Enter on the title leaves them
    dragon.jumpPower = 0.6f;

    // Static because mkdtemp writes the final name into it and the exit handler reads it long
    // after this function has returned. The folder becomes the working directory, so the relative
    // XFile paths work everywhere.
    static char dir[] = "/tmp/qm_stage_frame_XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) {
        std::perror("content folder");
        std::abort();
    }
    static pid_t owner = getpid();
    std::atexit([] {
        if (getpid() == owner) // a death test's child leaves the folder to its parent
            std::filesystem::remove_all(dir);
    });
    mkdir("XFile", 0755);
    // All files start with a triangle far overhead, so every mesh loads and draws but stays out of
    // the probes' way until LoadTris replaces it.
    for (const char *name : kFiles)
        WriteXFile(std::string("XFile/") + name + ".x", OutOfTheWay(), FileId(name));

    struct {
        MeshAsset *asset;
        const char *file;
    } const whole[] = {{&meshCandleStand, "candlestand"},
                       {&meshDoor, "door"},
                       {&meshRope, "rope"},
                       {&meshBody, "doragon_body"},
                       {&meshHead, "doragon_head"},
                       {&meshTail, "doragon_tail"},
                       {&meshLFoot, "doragon_Lfoot"},
                       {&meshRFoot, "doragon_Rfoot"},
                       {&meshLHand, "doragon_Lhand"},
                       {&meshRHand, "doragon_Rhand"},
                       {&meshLWing, "doragon_Lwing"},
                       {&meshRWing, "doragon_Rwing"},
                       {&meshJaw, "doragon_jaw"}};
    for (auto &w : whole)
        LoadMesh(*w.asset, (std::string("XFile/") + w.file + ".x").c_str());
    CloneForProbe(meshDoor);

    // Four separate textures with the same content, so that tests can tell by pointer which one a
    // draw used.
    texFire = SmallTexture();
    texFire2 = SmallTexture();
    texFade = SmallTexture();
    texShade = SmallTexture();
}

static const struct {
    MeshAsset *asset;
    const char *name;
} kAssets[] = {{&meshMap0, "map0"},         {&meshMap1, "map1"},
               {&meshMap2, "map2"},         {&meshFallBlock, "fallblock"},
               {&meshWoodBox, "woodbox"},   {&meshWoodBoxBurn, "burnt"},
               {&meshMetalBox, "metalbox"}, {&meshCandleStand, "candle"},
               {&meshDoor, "door"},         {&meshRope, "rope"},
               {&meshBody, "body"},         {&meshHead, "head"},
               {&meshTail, "tail"},         {&meshLFoot, "lfoot"},
               {&meshRFoot, "rfoot"},       {&meshLHand, "lhand"},
               {&meshRHand, "rhand"},       {&meshLWing, "lwing"},
               {&meshRWing, "rwing"},       {&meshJaw, "jaw"}};

// Looks the buffer up among the assets as they are now, so it must be asked before an asset is
// reloaded. Assets without a mesh are passed over, and an unknown buffer gives "?".
const char *AssetName(MeshBuffers *mb)
{
    for (auto &a : kAssets)
        if (a.asset->mesh && a.asset->mesh->gpu == mb)
            return a.name;
    return "?";
}

std::vector<std::string> DrawNames()
{
    std::vector<std::string> names;
    for (const DrawRecord &d : testDevice->draws)
        names.push_back(d.kind == DRAW_MESH   ? AssetName(d.mesh)
                        : d.kind == DRAW_QUAD ? "quad"
                                              : "sprite");
    return names;
}

std::vector<std::string> SoundOps()
{
    std::vector<std::string> ops;
    // Kept in a variable because the regex iterators point into the text while the loop runs.
    std::string log = SoundLogJson();
    std::regex op("\\[\"(\\w+)\",\"([^\"]+)\"");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), op); it != std::sregex_iterator();
         ++it)
        ops.push_back((*it)[1].str() + " " + (*it)[2].str());
    return ops;
}

std::vector<float> SoundOpNumbers(const char *op, const char *slot)
{
    std::vector<float> nums;
    std::string log = SoundLogJson();
    // The closing quote after the slot is part of the search, so a slot whose name merely begins
    // the same way does not match.
    std::string head = std::string("[\"") + op + "\",\"" + slot + "\"";
    size_t at = log.find(head);
    if (at == std::string::npos)
        return nums;
    at += head.size();
    // Takes the text between the slot and the next "]]", which ends the entry's numbers. An
    // operation that was not logged has already returned an empty list.
    std::string args = log.substr(at, log.find("]]", at) - at);
    std::regex number("-?[0-9][0-9.eE+-]*");
    for (auto it = std::sregex_iterator(args.begin(), args.end(), number);
         it != std::sregex_iterator(); ++it)
        nums.push_back(std::stof(it->str()));
    return nums;
}

static unsigned Step(unsigned s)
{
    // Unsigned arithmetic wraps at 32 bits, which the sequence depends on. From state 1 the next
    // state is 2745024, and Out gives 41 for it.
    return s * 214013u + 2531011u;
}
static int Out(unsigned s)
{
    return (int)((s >> 16) & 0x7FFF);
}

unsigned RandStateAt(long position)
{
    unsigned s = 1;
    for (long i = 0; i < position; i++)
        s = Step(s);
    return s;
}

// Three outputs in a row are matched against the sequence from the last known place onwards. If
// nothing was drawn before the first call, they match at 0 and it returns 3; a second call
// straight after returns 6. The search only goes forward, so the game's generator must start from
// state 1 and must not be reseeded between calls.
long RandPosition()
{
    static long known; // every draw before this has been seen
    static unsigned knownState = 1;
    int a = GameRand(), b = GameRand(), c = GameRand();
    unsigned s = knownState;
    for (long p = known;; p++) {
        unsigned s1 = Step(s), s2 = Step(s1), s3 = Step(s2);
        if (Out(s1) == a && Out(s2) == b && Out(s3) == c) {
            known = p + 3;
            knownState = s3;
            return known;
        }
        s = s1;
    }
}
