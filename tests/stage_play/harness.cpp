// harness.cpp -- driving the stage update on small in-memory maps, with held keys and heard sounds
#include "harness.h"

#include <algorithm>
#include <cstdio>

#include "assets/mesh_file.h"
#include "core/mesh.h"
#include "platform/gfx.h"
#include "render/particles.h"
#include "stage/animate.h"
#include "stage/breath.h"
#include "stage/candles.h"
#include "stage/door.h"
#include "stage/falling.h"
#include "stage/ground.h"
#include "stage/jump.h"
#include "stage/locomotion.h"
#include "stage/particle_sets.h"
#include "stage/setup.h"
#include "stage/stage_frame.h"
#include "stage/update.h"
#include "stage/wall.h"

// Runs the stage update against fakes that tests can steer and read back. ResetStage puts the
// stage's globals in a known state, a MapBuilder then turns quads into meshes, and Step advances
// one frame. Key state and sound calls are answered here from heldKeys and playingSlots, while
// sound and light calls are logged with the frame they came in. ResetStage has to come first,
// since it releases the fixture meshes and empties the logs.
std::vector<SoundCall> soundCalls;
std::vector<LightCall> lightCalls;
int frameNo;

static std::vector<int> heldKeys;
static std::vector<const SoundSlot *> playingSlots;

// Replaces the whole set instead of adding to it; the keys stay held through later steps until the
// next HoldKeys, ReleaseKeys or ResetStage.
void HoldKeys(std::initializer_list<int> keys)
{
    heldKeys.assign(keys.begin(), keys.end());
}
void ReleaseKeys()
{
    heldKeys.clear();
}

// The linker's wrap option sends calls of GetAsyncKeyState(int) to this name, which holds the
// mangled one; extern "C" keeps it from being mangled again. A held key has just the top bit set,
// so the result is negative as a short.
extern "C" short __wrap__Z16GetAsyncKeyStatei(int vk)
{
    return std::find(heldKeys.begin(), heldKeys.end(), vk) != heldKeys.end() ? (short)0x8000 : 0;
}

static bool IsPlaying(const SoundSlot *s)
{
    return std::find(playingSlots.begin(), playingSlots.end(), s) != playingSlots.end();
}

void SetPlaying(SoundSlot &slot, bool playing)
{
    // Removed first even when it is to play, so a slot is listed once at most and setting it twice
    // changes nothing.
    playingSlots.erase(std::remove(playingSlots.begin(), playingSlots.end(), &slot),
                       playingSlots.end());
    if (playing)
        playingSlots.push_back(&slot);
}

// Counts over all frames since the log was last cleared, including plays of a slot that was
// already playing. Slots are told apart by address.
int CountPlays(const SoundSlot &slot)
{
    return (int)std::count_if(soundCalls.begin(), soundCalls.end(), [&](const SoundCall &c) {
        return c.op == "Play" && c.slot == &slot;
    });
}

// A sound, once played, plays until a test says it has ended.
extern "C" void __wrap__Z4PlayR9SoundSlot(SoundSlot &slot)
{
    // Logged before the check, so a repeated Play shows up in the log although the list of playing
    // slots stays the same.
    soundCalls.push_back({"Play", &slot, {0, 0, 0}, frameNo});
    if (!IsPlaying(&slot))
        playingSlots.push_back(&slot);
}

extern "C" uint32_t __wrap__Z9GetStatusR9SoundSlot(SoundSlot &slot)
{
    return IsPlaying(&slot) ? DSBSTATUS_PLAYING : 0;
}

extern "C" void __wrap__Z11SetPositionR9SoundSlot4Vec3(SoundSlot &slot, Vec3 p)
{
    soundCalls.push_back({"SetPosition", &slot, p, frameNo});
}

// A device that only remembers the light calls.
struct LightDevice : Device {
    void BeginScene() override {}
    void Clear(uint32_t, float) override {}
    void EndScene() override {}
    void Present() override {}
    void SetTransform(TransformType, const Mat4 &) override {}
    void SetRenderState(RenderState, uint32_t) override {}
    void SetLight(int index, const Light &light) override
    {
        // SetLight and LightEnable share one log, which keeps their order; the third field tells
        // them apart, true here and false for an enable call.
        lightCalls.push_back({index, false, true, light.Position, frameNo});
    }
    void LightEnable(int index, bool enable) override
    {
        lightCalls.push_back({index, enable, false, {0, 0, 0}, frameNo});
    }
    void SetMaterial(const Material &) override {}
    void SetTexture(Texture *) override {}
    void DrawQuadFan(const QuadVertex *) override {}
    Texture *CreateTexture(const Image &, int, int, int, uint32_t,
                           const std::vector<Image> * = nullptr) override
    {
        return nullptr;
    }
    void ReleaseTexture(Texture *) override {}
    MeshBuffers *CreateMeshBuffers(const MeshVertex *, int, const uint32_t *, int) override
    {
        return nullptr;
    }
    void DrawMeshRange(MeshBuffers *, int, int) override {}
    void ReleaseMeshBuffers(MeshBuffers *) override {}
    bool ReadBackBuffer(Image *) override { return false; }
    void SpriteSetTransform(const Mat4 &) override {}
    void SpriteBegin() override {}
    void SpriteDraw(Texture *, const SourceRect &, uint32_t) override {}
    void SpriteEnd() override {}
    void SetPacing(bool) override {}
    void KeepFrames(bool) override {}
};
static LightDevice lightDevice;

void MapBuilder::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d)
{
    // Indices start after the corners already stored: the second quad has base 4 and adds the
    // triangles 4, 5, 6 and 4, 6, 7.
    int base = (int)v.size();
    v.insert(v.end(), {a, b, c, d});
    f.insert(f.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Corners ordered so that the faces' cross product points up.
void MapBuilder::Floor(float x0, float x1, float z0, float z1, float y)
{
    Quad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0});
}

// The height runs along z alone, from y0 at z0 to y1 at z1; with equal heights this is Floor.
void MapBuilder::Ramp(float x0, float x1, float z0, float z1, float y0, float y1)
{
    Quad({x0, y0, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y0, z0});
}

// With x0 < x1 and y0 < y1 the faces' cross product points towards negative z; swapping x0 and x1
// turns it round.
void MapBuilder::WallZ(float z, float x0, float x1, float y0, float y1)
{
    Quad({x0, y0, z}, {x0, y1, z}, {x1, y1, z}, {x1, y0, z});
}

// With z0 < z1 and y0 < y1 the cross product points towards positive x.
void MapBuilder::WallX(float x, float z0, float z1, float y0, float y1)
{
    Quad({x, y0, z0}, {x, y1, z0}, {x, y1, z1}, {x, y0, z1});
}

// Opposite sides are wound alike, so top and bottom both face up and the two walls of a pair face
// the same way.
void MapBuilder::Box(Vec3 lo, Vec3 hi)
{
    Floor(lo.x, hi.x, lo.z, hi.z, hi.y);
    Floor(lo.x, hi.x, lo.z, hi.z, lo.y);
    WallZ(lo.z, lo.x, hi.x, lo.y, hi.y);
    WallZ(hi.z, lo.x, hi.x, lo.y, hi.y);
    WallX(lo.x, lo.z, hi.z, lo.y, hi.y);
    WallX(hi.x, lo.z, hi.z, lo.y, hi.y);
}

// Writes the quads as a text .x mesh and loads it through the game's own reader. Corners are
// divided by scale, which must not be zero, so that a world matrix of that scale brings them back:
// 16 at scale 8 is stored as 2, and mapWorld1 makes it 16 again.
void MapBuilder::Build(MeshAsset &asset, float scale)
{
    std::string x = "xof 0303txt 0032\nMesh fixture {\n";
    char line[128];
    std::snprintf(line, sizeof line, "%zu;\n", v.size());
    x += line;
    for (size_t i = 0; i < v.size(); i++) {
        // Nine significant digits bring a float back exactly. Commas separate the entries and a
        // semicolon ends the list.
        std::snprintf(line, sizeof line, "%.9g;%.9g;%.9g;%s\n", v[i].x / scale, v[i].y / scale,
                      v[i].z / scale, i + 1 < v.size() ? "," : ";");
        x += line;
    }
    size_t faces = f.size() / 3;
    std::snprintf(line, sizeof line, "%zu;\n", faces);
    x += line;
    for (size_t i = 0; i < faces; i++) {
        std::snprintf(line, sizeof line, "3;%d,%d,%d;%s\n", f[3 * i], f[3 * i + 1], f[3 * i + 2],
                      i + 1 < faces ? "," : ";");
        x += line;
    }
    x += "}\n";

    // The old mesh has to go before the asset is overwritten, or its pointer would be lost. The
    // asset must therefore be empty or hold a live mesh.
    if (asset.mesh)
        ReleaseMeshObject(asset.mesh);
    std::string error;
    std::vector<XMaterial> materials;
    asset = MeshAsset{};
    asset.mesh = LoadMeshFromXMemory(x.data(), x.size(), "fixture.x", &materials, &error);
    // A failed load is only printed; the asset keeps a null mesh and the test runs on.
    if (!asset.mesh)
        std::fprintf(stderr, "fixture map: %s\n", error.c_str());
}

static MeshAsset *const fixtureAssets[] = {&meshMap0,    &meshMap1,        &meshMap2,
                                           &meshDoor,    &meshFallBlock,   &meshMetalBox,
                                           &meshWoodBox, &meshCandleStand, &meshRope};

// Emptying each asset after its release makes a second call harmless.
void ReleaseFixtures()
{
    for (MeshAsset *a : fixtureAssets) {
        if (a->mesh)
            ReleaseMeshObject(a->mesh);
        *a = MeshAsset{};
    }
}

void ResetStage(Vec3 pos)
{
    device = &lightDevice;
    ReleaseFixtures();
    ReleaseKeys();
    soundCalls.clear();
    lightCalls.clear();
    playingSlots.clear();
    // Clearing a vector keeps its capacity, so after this neither list allocates while it stays
    // within its reserve.
    playingSlots.reserve(64); // so that a test can count the stage's own allocations
    heldKeys.reserve(16);
    frameNo = 0;

    stageNo = 1;
    dragonPos = pos;
    viewPitch = 30;
    viewYaw = 0;
    yawSpeed = 0;
    dragonHeading = 0;
    headingMatrix = MatrixIdentity();
    facingDir = {0, 0, 1};
    walkSpeed = 0;
    walking = 0;
    walkKeys = 0;
    walkFrame = Mat4{};
    walkDivisor = 5.2f;
    yawMatrix = MatrixIdentity();

    jumping = jumpFrame = jumpKeyLatch = fluttering = onGround = 0;
    jumpPower = 0.6f;
    fallSpeed = 0;
    breathing = 0;
    breathPose = 0;
    candle1Lit = candle2Lit = 0;
    candle1Matrix = MatrixTranslation(500, 0, 500);
    candle2Matrix = MatrixTranslation(-500, 0, 500);
    doorPos = {0, 0, 900};
    doorTimer = 0;
    doorShakeStep = 0.05f;
    doorShakeCount = 0;
    for (int i = 0; i < 16; i++) {
        fireAlive[i] = fireFrame[i] = 0;
        flame1Alive[i] = flame2Alive[i] = 0;
    }

    // Unused props are parked at (700, 0, 700). Position and world matrix are separate globals, so
    // a test that brings a prop into play sets both to keep them in agreement.
    Mat4 far = MatrixScaling(8, 8, 8) * MatrixTranslation(700, 0, 700);
    mapWorld1 = mapWorld2 = MatrixScaling(8, 8, 8);
    for (int i = 0; i < 6; i++) {
        metalBoxPos[i] = {700, 0, 700};
        metalBoxWorld[i] = far;
        metalBoxSpeed[i] = 0;
    }
    for (int k = 0; k < 3; k++) {
        woodBoxPos[k] = {700, 0, 700};
        woodBoxWorld[k] = far;
        woodBoxRemain[k] = 100;
        woodBoxGone[k] = 0;
    }
    for (Mat4 &m : ropeWorld)
        m = MatrixTranslation(700, 0, 700);
    ropeBurnt = 0;
    fallBlockPos = {700, 0, 700};
    fallBlockWorld = far;
    fallBlockSpeed = 0;

    tailAngle = tailDir = legSwing = legDir = bodySway = 0;
    wingAngle = wingDir = 0;
    rootMatrix = MatrixIdentity();
    shadowWorld = Mat4{};
    // The whole history starts at the dragon's position, so no place from an earlier test is left
    // in it.
    for (Mat4 &m : rootHistory)
        m = MatrixTranslation(pos);
    // This has to follow the clearing of playingSlots above, which would drop it again.
    SetPlaying(sndBgm, true); // the music poll stays quiet unless a test stops it
}

void Step()
{
    // Counted before the update, so calls of the first step carry frame 1 and frame 0 means before
    // any step.
    frameNo++;
    UpdateStage();
    // Rebuilt after the update from the yaw it left, so the matrix reaches the next step's update
    // and a turn shows there one frame late.
    yawMatrix = MatrixRotationY(viewYaw * kDegToRad);
}

void Steps(int n)
{
    for (int i = 0; i < n; i++)
        Step();
}

// ResetStage leaves onGround at 0, so tests take these frames first. They count in frameNo, and
// their sound and light calls stay in the logs.
void Settle()
{
    Steps(3);
}
