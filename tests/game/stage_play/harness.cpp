// harness.cpp -- driving the stage update on small in-memory maps, with held keys and heard sounds
#include "harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

#include "assets/mesh_file.h"
#include "core/mesh.h"
#include "platform/gfx.h"
#include "platform/headless/headless_gfx.h"
#include "platform/sound.h"
#include "render/particles.h"
#include "shell/game_state.h"
#include "shell/input.h"
#include "stage/animate.h"
#include "stage/breath.h"
#include "stage/candles.h"
#include "stage/door.h"
#include "stage/falling.h"
#include "stage/ground.h"
#include "stage/jump.h"
#include "stage/locomotion.h"
#include "stage/setup.h"
#include "stage/stage_frame.h"
#include "stage/update.h"
#include "stage/wall.h"
#include "tests/game/audio/wav_fixture.h"

std::vector<SoundCall> soundCalls;
std::vector<LightState> lightStates;
int frameNo;

// The keys come in as the game's own key snapshots: a demo run held until changed.
static std::vector<DemoRun> heldRun(1); // reused, so that holding keys allocates nothing

void HoldKeys(std::initializer_list<int> keys)
{
    uint16_t bits = 0;
    for (int gameKey : keys)
        bits |= (uint16_t)(1u << gameKey);
    heldRun[0] = {1L << 30, bits};
    InputPlayRuns(heldRun);
}
void ReleaseKeys()
{
    HoldKeys({});
}

// Every slot holds a short silence on the headless sound device. No frame is presented,
// so a sound, once played, plays until a test says it has ended.
static SoundSlot *const harnessSlots[] = {
    &sndBgm,     &sndStart,   &sndFire1A,  &sndFire1B,  &sndWalk1,   &sndWalk2,   &sndDoor1,
    &sndDoor2,   &sndBfall,   &sndJump,    &sndFire[0], &sndFire[1], &sndFire[2], &sndFire[3],
    &sndFire[4], &sndFire[5], &sndFire[6], &sndFire[7], &sndFire[8], &sndFire[9],
};

static std::string SilenceFile()
{
    // Per process: the tests of this program run side by side, each in its own.
    std::string path =
        testing::TempDir() + "qm_harness_silence_" + std::to_string(getpid()) + ".wav";
    std::string pcm(2000, '\0');
    std::string wav = Riff(Chunk("fmt ", FmtHead(1, 1, 22050, 16)) + Chunk("data", pcm));
    if (FILE *f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(wav.data(), 1, wav.size(), f);
        std::fclose(f);
    }
    return path;
}

static void OpenSounds()
{
    if (!soundDevice) {
        SoundStartup(HeadlessSoundOpen);
        std::string silence = SilenceFile();
        for (SoundSlot *s : harnessSlots)
            if (s->positioned)
                LoadSound3D(*s, silence.c_str());
            else
                LoadSound(*s, silence.c_str());
        std::remove(silence.c_str()); // the slots hold the samples now
    }
    for (SoundSlot *s : harnessSlots) {
        soundDevice->Stop(s->buffer);
        soundDevice->SetCurrentPosition(s->buffer, 0);
    }
    SoundLogClear();
}

void SetPlaying(SoundSlot &slot, bool playing)
{
    if (playing)
        soundDevice->Play(slot.buffer);
    else
        soundDevice->Stop(slot.buffer);
}

int CountPlays(const SoundSlot &slot)
{
    return (int)std::count_if(soundCalls.begin(), soundCalls.end(), [&](const SoundCall &c) {
        return c.op == "Play" && c.slot == &slot;
    });
}

// The frame's Play and SetPosition calls, read from the game's own log of sound calls:
// [["Play","sndJump"],["SetPosition","sndFire[3]",[1,2,3]],...]. Nothing is allocated
// beyond the records, which fit short strings.
static void CollectSounds()
{
    const char *p = SoundLogJson();
    while ((p = std::strstr(p, "[\"")) != nullptr) {
        p += 2;
        const char *opEnd = std::strchr(p, '"');
        const char *name = opEnd + 3; // past "," and the opening quote
        const char *nameEnd = std::strchr(name, '"');
        std::string op;
        if (opEnd - p == 4 && std::strncmp(p, "Play", 4) == 0)
            op = "Play";
        else if (opEnd - p == 11 && std::strncmp(p, "SetPosition", 11) == 0)
            op = "SetPosition";
        SoundCall c = {op, nullptr, {0, 0, 0}, frameNo};
        for (SoundSlot *s : harnessSlots)
            if (std::strlen(s->name) == size_t(nameEnd - name) &&
                std::strncmp(s->name, name, nameEnd - name) == 0)
                c.slot = s;
        p = nameEnd + 1;
        if (c.op == "SetPosition" && c.slot) {
            char *q = const_cast<char *>(p) + 2; // past ",["
            c.pos.x = std::strtof(q, &q);
            c.pos.y = std::strtof(q + 1, &q);
            c.pos.z = std::strtof(q + 1, &q);
        }
        if (c.slot && !c.op.empty())
            soundCalls.push_back(c);
    }
    SoundLogClear();
}

// The lights as the headless device holds them after a frame.
static void CollectLights()
{
    HeadlessDevice *d = AsHeadless(device);
    LightState l = {frameNo, {}, {}};
    for (int i = 0; i < 4; i++) {
        l.enabled[i] = d->lightEnabled[i];
        l.position[i] = d->lights[i].Position;
    }
    lightStates.push_back(l);
}

void MapBuilder::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d)
{
    int base = (int)v.size();
    v.insert(v.end(), {a, b, c, d});
    f.insert(f.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Corners ordered so that the faces' cross product points up.
void MapBuilder::Floor(float x0, float x1, float z0, float z1, float y)
{
    Quad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0});
}

void MapBuilder::Ramp(float x0, float x1, float z0, float z1, float y0, float y1)
{
    Quad({x0, y0, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y0, z0});
}

void MapBuilder::WallZ(float z, float x0, float x1, float y0, float y1)
{
    Quad({x0, y0, z}, {x0, y1, z}, {x1, y1, z}, {x1, y0, z});
}

void MapBuilder::WallX(float x, float z0, float z1, float y0, float y1)
{
    Quad({x, y0, z0}, {x, y1, z0}, {x, y1, z1}, {x, y0, z1});
}

void MapBuilder::Box(Vec3 lo, Vec3 hi)
{
    Floor(lo.x, hi.x, lo.z, hi.z, hi.y);
    Floor(lo.x, hi.x, lo.z, hi.z, lo.y);
    WallZ(lo.z, lo.x, hi.x, lo.y, hi.y);
    WallZ(hi.z, lo.x, hi.x, lo.y, hi.y);
    WallX(lo.x, lo.z, hi.z, lo.y, hi.y);
    WallX(hi.x, lo.z, hi.z, lo.y, hi.y);
}

void MapBuilder::Build(MeshAsset &asset, float scale)
{
    std::string x = "xof 0303txt 0032\nMesh fixture {\n";
    char line[128];
    std::snprintf(line, sizeof line, "%zu;\n", v.size());
    x += line;
    for (size_t i = 0; i < v.size(); i++) {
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

    if (asset.mesh)
        ReleaseMeshObject(asset.mesh);
    std::string error;
    std::vector<XMaterial> materials;
    asset = MeshAsset{};
    asset.mesh = LoadMeshFromXMemory(x.data(), x.size(), "fixture.x", &materials, &error);
    if (!asset.mesh)
        std::fprintf(stderr, "fixture map: %s\n", error.c_str());
}

static MeshAsset *const fixtureAssets[] = {&meshMap0,    &meshMap1,        &meshMap2,
                                           &meshDoor,    &meshFallBlock,   &meshMetalBox,
                                           &meshWoodBox, &meshCandleStand, &meshRope};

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
    if (!device)
        device = CreateHeadlessDevice();
    ReleaseFixtures();
    ReleaseKeys();
    OpenSounds();
    soundCalls.clear();
    lightStates.clear();
    frameNo = 0;

    // A run's fresh state, then the fixture's: the walk and the jump as the title sets
    // them, the dragon at pos, every object far away.
    ResetGameState();
    dragon.walkDivisor = 5.2f;
    dragon.jumpPower = 0.6f;
    dragon.pos = pos;
    for (Mat4 &m : camera.rootHistory)
        m = MatrixTranslation(pos);
    candles[0].stand = MatrixTranslation(500, 0, 500);
    candles[1].stand = MatrixTranslation(-500, 0, 500);
    door.pos = {0, 0, 900};
    Mat4 far = MatrixScaling(8, 8, 8) * MatrixTranslation(700, 0, 700);
    stage.mapWorld[1] = stage.mapWorld[2] = MatrixScaling(8, 8, 8);
    for (int i = 0; i < 6; i++) {
        workshop.metalBoxPos[i] = {700, 0, 700};
        workshop.metalBoxWorld[i] = far;
    }
    for (int k = 0; k < 3; k++) {
        workshop.woodBoxPos[k] = {700, 0, 700};
        workshop.woodBoxWorld[k] = far;
    }
    for (Mat4 &m : workshop.ropeWorld)
        m = MatrixTranslation(700, 0, 700);
    workshop.fallBlockPos = {700, 0, 700};
    workshop.fallBlockWorld = far;
    SetPlaying(sndBgm, true); // the music poll stays quiet unless a test stops it
}

void Step()
{
    frameNo++;
    InputBeginFrame();
    UpdateStage();
    camera.yawMatrix = MatrixRotationY(camera.yaw * kDegToRad);
    CollectSounds();
    CollectLights();
}

void Steps(int n)
{
    for (int i = 0; i < n; i++)
        Step();
}

void Settle()
{
    Steps(3);
}
