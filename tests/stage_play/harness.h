// harness.h -- driving the stage update on small in-memory maps, with held keys and heard sounds
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "assets/mesh_asset.h"
#include "audio/sound.h"
#include "core/math.h"
#include "platform/window.h"

// Keys held in the frames that follow (virtual-key codes).
void HoldKeys(std::initializer_list<int> keys);
void ReleaseKeys();

// One sound call as the stage made it.
struct SoundCall {
    std::string op; // "Play", "SetPosition"
    const SoundSlot *slot;
    Vec3 pos;
    int frame;
};
extern std::vector<SoundCall> soundCalls;
void SetPlaying(SoundSlot &slot, bool playing); // what GetStatus reports from now on
int CountPlays(const SoundSlot &slot);

// Light calls on the device.
struct LightCall {
    int index;
    bool enable;     // for LightEnable
    bool isSetLight; // SetLight (position in pos) rather than LightEnable
    Vec3 pos;
    int frame;
};
extern std::vector<LightCall> lightCalls;

// A map built from level and sloped quads and axis-aligned walls, in world units;
// Build() writes it as X text (scaled down by `scale`) and loads it.
struct MapBuilder {
    std::vector<Vec3> v;
    std::vector<int> f;
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d); // two faces a b c, a c d
    void Floor(float x0, float x1, float z0, float z1, float y);
    void Ramp(float x0, float x1, float z0, float z1, float y0, float y1); // rises along +z
    void WallZ(float z, float x0, float x1, float y0, float y1);           // the plane z
    void WallX(float x, float z0, float z1, float y0, float y1);           // the plane x
    void Box(Vec3 lo, Vec3 hi);                                            // closed box
    void Build(MeshAsset &asset, float scale);
};

// Puts the stage into a known state: stage 1, the dragon standing at `pos` facing +z,
// the camera at rest, walk and jump constants as the title sets them, every object
// far away and every fixture asset empty.
void ResetStage(Vec3 pos);
void ReleaseFixtures();

// One stage update, then what the stage frame does after it for the walk: the camera's
// yaw matrix. `frameNo` counts the updates since ResetStage, from 1.
void Step();
void Steps(int n);
extern int frameNo;

// A dragon settled on the ground: a few idle frames.
void Settle();
