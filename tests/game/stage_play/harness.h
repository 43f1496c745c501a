// harness.h -- driving the stage update on small in-memory maps, with held keys and heard sounds
//
// Everything goes through the game's own seams: the keys are demo key snapshots, the
// sounds play on the headless sound device and are read back from the game's log of
// sound calls, and the lights are those the headless device holds.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "assets/mesh_asset.h"
#include "audio/sound.h"
#include "core/math.h"
#include "platform/keys.h"

// Keys held in the frames that follow (virtual-key codes of the demo keys).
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

// The four lights after each frame.
struct LightState {
    int frame;
    bool enabled[4];
    Vec3 position[4];
};
extern std::vector<LightState> lightStates;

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
