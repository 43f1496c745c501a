// demo_bot.cpp -- plays the game on the headless backend toward waypoints and writes the demo
//
// Usage: qm_demo_bot GAME_DIR OUT.demo [pit | plays N]
// "pit" writes instead the way to stage 2 and a walk into its pit, out of the world and back;
// "plays N" the whole game N times over, each game from where the last one left the title.
// The game is deterministic in its keys, so the demo written here replays the same run.
// Each task of the plan below steers the dragon as a player would: arrow keys relative
// to the camera, X to jump, Z to breathe fire at a target until it catches.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "audio/sound.h"
#include "platform/headless/headless.h"
#include "platform/window.h"
#include "shell/input.h"
#include "shell/loop.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "stage/candles.h"
#include "stage/door.h"
#include "stage/jump.h"
#include "stage/locomotion.h"
#include "stage/setup.h"
#include "stage/stage_frame.h"
#include "stage/workshop.h"
#include "title/title.h"

namespace {

uint16_t Bit(int gameKey)
{
    return (uint16_t)(1u << gameKey);
}

// The demo being written: runs of equal keys, with a comment before each task.
struct Recorder {
    std::string text;
    uint16_t keys = 0;
    long count = 0;
    long total = 0;

    void Flush()
    {
        if (count == 0)
            return;
        text += std::to_string(count);
        for (int i = 0; i < GAME_FRAME_KEYS; i++)
            if (keys & (1u << i))
                text += std::string(" ") + demoKeyNames[i];
        text += "\n";
        count = 0;
    }
    void Frame(uint16_t k)
    {
        if (count > 0 && k != keys)
            Flush();
        keys = k;
        count++;
        total++;
    }
    void Comment(const std::string &c)
    {
        Flush();
        text += "# " + c + "\n";
    }
};

Recorder rec;
long taskFrames;
long debugFrom; // QM_BOT_DEBUG=frame: print the dragon from that frame on

// One frame of the loop with the given keys held.
void Frame(uint16_t keys)
{
    rec.Frame(keys);
    InputPlayRuns({{1, keys}});
    window->PumpEvents();
    InputBeginFrame();
    scenes.current();
    frameCount++;
    SoundLogClear(); // as the loop's trace step does
    SoundFramePresented();
    taskFrames++;
    if (debugFrom && frameCount >= debugFrom)
        std::fprintf(stderr,
                     "%ld keys %03x pos %.3f %.3f %.3f head %.1f yaw %.1f speed %.2f ground %d\n",
                     frameCount, keys, dragon.pos.x, dragon.pos.y, dragon.pos.z, dragon.heading,
                     camera.yaw, dragon.walkSpeed, dragon.onGround);
}

bool InStage()
{
    return scenes.current == StageFrame;
}

float Flat(Vec3 v)
{
    return std::sqrt(v.x * v.x + v.z * v.z);
}

// The arrow keys whose walk points nearest to `want`; the combination held stays
// while it is within 12 degrees, so that its walk frame is kept.
uint16_t Arrows(Vec3 want)
{
    struct Combo {
        uint16_t keys;
        Vec3 local;
        int code;
    };
    const float r = 0.70710677f;
    static const Combo combos[] = {
        {Bit(GAME_WALK_UP), {0, 0, 1}, 1},
        {(uint16_t)(Bit(GAME_WALK_UP) | Bit(GAME_WALK_LEFT)), {-r, 0, r}, 257},
        {Bit(GAME_WALK_LEFT), {-1, 0, 0}, 256},
        {(uint16_t)(Bit(GAME_WALK_DOWN) | Bit(GAME_WALK_LEFT)), {-r, 0, -r}, 272},
        {Bit(GAME_WALK_DOWN), {0, 0, -1}, 16},
        {(uint16_t)(Bit(GAME_WALK_DOWN) | Bit(GAME_WALK_RIGHT)), {r, 0, -r}, 4112},
        {Bit(GAME_WALK_RIGHT), {1, 0, 0}, 4096},
        {(uint16_t)(Bit(GAME_WALK_UP) | Bit(GAME_WALK_RIGHT)), {r, 0, r}, 4097},
    };
    want.y = 0;
    want = Vec3Normalize(want);
    float best = -2, keepScore = -2;
    uint16_t bestKeys = 0, keep = 0;
    for (const Combo &c : combos) {
        bool held = dragon.walking == 1 && dragon.walkArrows == c.code;
        Vec3 d = Vec3TransformNormal(c.local, held ? dragon.walkFrame : camera.yawMatrix);
        d.y = 0;
        float score = Vec3Dot(Vec3Normalize(d), want);
        if (score > best) {
            best = score;
            bestKeys = c.keys;
        }
        if (held) {
            keep = c.keys;
            keepScore = score;
        }
    }
    if (keep && keepScore > 0.978f)
        return keep;
    return bestKeys;
}

bool Fail(const char *what)
{
    std::fprintf(stderr,
                 "qm_demo_bot: %s: stuck at frame %ld, stage %d, dragon (%.2f, %.2f, %.2f)\n", what,
                 frameCount, stage.number, dragon.pos.x, dragon.pos.y, dragon.pos.z);
    return false;
}

// Walks to (x, z) within `tol`; `extra` keys are held as well.
bool Goto(float x, float z, float tol, const char *what, uint16_t extra = 0)
{
    taskFrames = 0;
    float bestDist = 1e9f;
    long bestAt = 0;
    for (;;) {
        Vec3 want = {x - dragon.pos.x, 0, z - dragon.pos.z};
        float dist = Flat(want);
        if (dist < tol)
            return true;
        if (dist < bestDist - 0.05f) {
            bestDist = dist;
            bestAt = taskFrames;
        }
        if (taskFrames - bestAt > 240 || !InStage())
            return Fail(what);
        Frame((uint16_t)(Arrows(want) | extra));
    }
}

// Stands still until the coast has ended.
void Stop()
{
    while (dragon.walkSpeed > 0 || dragon.onGround != 1)
        Frame(0);
}

void Idle(int frames)
{
    for (int i = 0; i < frames; i++)
        Frame(0);
}

// Turns in place toward `target` while winding up the breath, then breathes until `done`.
bool Burn(Vec3 target, const std::function<bool()> &done, const char *what)
{
    Stop();
    taskFrames = 0;
    while (!done()) {
        if (taskFrames > 900)
            return Fail(what);
        Vec3 want = {target.x - dragon.pos.x, 0, target.z - dragon.pos.z};
        Vec3 face = {std::sin(dragon.heading * kDegToRad), 0, std::cos(dragon.heading * kDegToRad)};
        float cosOff = Vec3Dot(Vec3Normalize(want), face);
        uint16_t keys = Bit(GAME_FIRE);
        if (cosOff < 0.94f) // more than 20 degrees off: turn with the arrows, not walking
            keys |= Arrows(want);
        Frame(keys);
    }
    Idle(20); // the pose falls back before walking on
    return true;
}

// A running jump toward (x, z): X held for `hold` frames from take-off, the arrows on
// until the dragon has landed again.
bool Jump(float x, float z, int hold, const char *what)
{
    taskFrames = 0;
    bool left = false;
    for (;;) {
        if (taskFrames > 400 || !InStage())
            return Fail(what);
        if (left && dragon.onGround == 1 && dragon.jumping == 0)
            break;
        if (dragon.onGround == 0)
            left = true;
        Vec3 want = {x - dragon.pos.x, 0, z - dragon.pos.z};
        uint16_t keys = Flat(want) > 0.3f ? Arrows(want) : 0;
        if (taskFrames < hold)
            keys |= Bit(GAME_JUMP);
        Frame(keys);
    }
    return true;
}

bool WaitFor(const std::function<bool()> &done, long limit, const char *what)
{
    taskFrames = 0;
    while (!done()) {
        if (taskFrames > limit)
            return Fail(what);
        Frame(0);
    }
    return true;
}

// Walks north through the open door until the next stage (or the title) has begun.
bool Leave(const char *what)
{
    int was = stage.number;
    if (!WaitFor([] { return door.timer > 317; }, 400, "door"))
        return false;
    float x = door.pos.x, z = door.pos.z;
    if (!Goto(x, z - 4, 1.0f, what))
        return false;
    taskFrames = 0;
    while (InStage() && stage.number == was) {
        if (taskFrames > 300)
            return Fail(what);
        Vec3 want = {x - dragon.pos.x, 0, z + 12 - dragon.pos.z};
        Frame(Flat(want) > 1 ? Arrows(want) : 0);
    }
    return true;
}

bool Title()
{
    rec.Comment("title: Enter, then the start fade");
    Frame(Bit(GAME_START));
    return WaitFor([] { return InStage(); }, 200, "title");
}

struct Waypoint {
    float x, z;
};

bool Route(const std::vector<Waypoint> &ws, const char *what)
{
    for (const Waypoint &w : ws)
        if (!Goto(w.x, w.z, 1.5f, what))
            return false;
    return true;
}

bool Stage1()
{
    rec.Comment("stage 1: the labyrinth to the court of the candles");
    if (!Route({{0, -14}, {34, -14}, {34, 8}, {-34, 8}, {-34, 31}, {-18, 31}}, "stage 1 route"))
        return false;
    rec.Comment("stage 1: light candle 2, the door opens");
    if (!Goto(-12, 29, 1.0f, "stage 1 candle"))
        return false;
    if (!Burn(
            {-12, 0, 35}, [] { return candles[1].lit == 1; }, "stage 1 candle 2"))
        return false;
    rec.Comment("stage 1: through the door");
    return Route({{0, 30}}, "stage 1 door") && Leave("stage 1 door");
}

bool Stage2()
{
    rec.Comment("stage 2: candle 1 in the court");
    if (!Route({{0, -12}, {-6, -2}}, "stage 2 court") || !Goto(-6, 0.5f, 1.0f, "stage 2 candle 1"))
        return false;
    if (!Burn(
            {-6, 0, 6}, [] { return candles[0].lit == 1; }, "stage 2 candle 1"))
        return false;
    rec.Comment("stage 2: up the slope, over the gap");
    if (!Route({{-12, -1}, {-29, -1}, {-29, 26}, {-24, 33}}, "stage 2 slope"))
        return false;
    if (!Goto(-14, 33, 1.0f, "stage 2 gap") || !Jump(0, 33, 30, "stage 2 gap"))
        return false;
    rec.Comment("stage 2: the stair onto the terrace, candle 2");
    if (!Route({{11, 37}, {11, 24}}, "stage 2 stair") || !Goto(4, 23.5f, 1.0f, "stage 2 candle 2"))
        return false;
    if (!Burn(
            {4, 12, 18}, [] { return candles[1].lit == 1; }, "stage 2 candle 2"))
        return false;
    rec.Comment("stage 2: back down and through the door");
    return Route({{11, 24}, {11, 37}, {0, 36}}, "stage 2 door") && Leave("stage 2 door");
}

bool BurnBox(int k, float x, float z, Vec3 box)
{
    if (!Goto(x, z, 0.8f, "stage 3 box"))
        return false;
    return Burn(
        box, [k] { return workshop.woodBoxGone[k] == 1; }, "stage 3 box");
}

bool Stage3()
{
    rec.Comment("stage 3: down to the hall, candle 2");
    if (!Route({{2, -20}, {2, -6}}, "stage 3 stairs") || !Goto(12, -2.5f, 1.0f, "stage 3 candle 2"))
        return false;
    if (!Burn(
            {12, 0, -8}, [] { return candles[1].lit == 1; }, "stage 3 candle 2"))
        return false;
    rec.Comment("stage 3: into the shaft, burn the three wooden boxes");
    if (!Route({{24, -15}, {31, -15}}, "stage 3 shaft"))
        return false;
    if (!BurnBox(0, 35, -15, {34, 0, -22}) || !BurnBox(1, 37, -15, {38, 0, -22}) ||
        !BurnBox(2, 36, -13.5f, {36, 0, -8}))
        return false;
    rec.Comment("stage 3: burn the rope, the block falls");
    if (!Route({{28, -15}, {0, 0}, {-22, 18}}, "stage 3 rope") ||
        !Goto(-26, 19.5f, 0.8f, "stage 3 rope"))
        return false;
    if (!Burn(
            {-26.3f, 0, 24.5f}, [] { return workshop.ropeBurnt == 1; }, "stage 3 rope"))
        return false;
    rec.Comment("stage 3: the platform, the block, the west balcony");
    if (!Route({{-14, 16}, {-14, 9.5f}, {-30, 9.5f}, {-34, 12}}, "stage 3 platform"))
        return false;
    if (!Goto(-34, 8.2f, 0.5f, "stage 3 block") || !Jump(-34, 2, 26, "stage 3 block"))
        return false;
    if (!Jump(-34, -4, 32, "stage 3 balcony"))
        return false;
    rec.Comment("stage 3: the stair to the gallery, candle 1");
    if (!Route({{-34, -9}, {-26, -9}, {-16, -9}}, "stage 3 gallery") ||
        !Goto(-16, -10, 0.8f, "stage 3 candle 1"))
        return false;
    if (!Burn(
            {-16, 12, -4}, [] { return candles[0].lit == 1; }, "stage 3 candle 1"))
        return false;
    rec.Comment("stage 3: off the gallery, up to the balcony, over the bridge to the door");
    if (!Route({{-12, 6}, {2, -6}, {2, -30}, {36, -30}, {36, 8}, {36, 30}, {28, 34}},
               "stage 3 way"))
        return false;
    return Leave("stage 3 door");
}

// Stage 2's east room has a pit with no floor: in, out of the world, back at 15, and
// steered back to the floor while falling again.
bool Pit()
{
    rec.Comment("stage 2: east into the room with the pit");
    if (!Route({{13, -31}}, "stage 2 pit room") || !Goto(25, -31, 0.5f, "stage 2 pit"))
        return false;
    rec.Comment("stage 2: falling out of the world, back at 15, steered out of the pit");
    if (!WaitFor([] { return dragon.pos.y == 15; }, 600, "stage 2 fall-out"))
        return false;
    taskFrames = 0;
    while (!(dragon.onGround == 1 && dragon.pos.y > -1)) {
        if (taskFrames > 600)
            return Fail("stage 2 back on the floor");
        Vec3 want = {18 - dragon.pos.x, 0, -31 - dragon.pos.z};
        Frame(Flat(want) > 0.5f ? Arrows(want) : 0);
    }
    Stop();
    Idle(30);
    return true;
}

bool Play()
{
    return Title() && Stage1() && Stage2() && Stage3() &&
           WaitFor([] { return scenes.current == TitleFrame; }, 10, "back to the title");
}

} // namespace

int main(int argc, char **argv)
{
    bool pit = argc == 4 && std::string(argv[3]) == "pit";
    long plays = argc == 5 && std::string(argv[3]) == "plays" ? std::atol(argv[4]) : 1;
    if ((argc != 3 && !pit && argc != 5) || plays < 1) {
        std::fprintf(stderr, "usage: qm_demo_bot GAME_DIR OUT.demo [pit | plays N]\n");
        return 2;
    }
    std::string out = argv[2];
    if (out[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd))
            out = std::string(cwd) + "/" + out;
    }
    if (chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    if (const char *d = getenv("QM_BOT_DEBUG"))
        debugFrom = atol(d);
    Options opt;
    opt.headless = true;
    if (int code = StartUp(opt, HeadlessBackends()))
        return code;
    if (pit)
        rec.text =
            "# stage2-pit.demo -- through stage 1, then into the pit of stage 2 and out\n"
            "# Written by qm_demo_bot; after a change to the stages write it again with\n"
            "#   build/tests/game/stage_play/qm_demo_bot build/game demos/stage2-pit.demo pit\n";
    else if (plays > 1)
        rec.text = "# the whole game " + std::to_string(plays) + " times, written by qm_demo_bot\n";
    else
        rec.text = "# full-game.demo -- the whole game: title, stages 1 to 3, back to the title\n"
                   "# Written by qm_demo_bot; after a change to the stages write it again with\n"
                   "#   build/tests/game/stage_play/qm_demo_bot build/game demos/full-game.demo\n";
    bool ok = pit ? Title() && Stage1() && Pit() : true;
    for (long i = 0; ok && !pit && i < plays; i++) {
        if (plays > 1)
            rec.Comment("game " + std::to_string(i + 1));
        ok = Play();
    }
    rec.Flush();
    ShutDown();
    if (!ok)
        return 1;
    FILE *f = std::fopen(out.c_str(), "w");
    if (!f) {
        std::perror(out.c_str());
        return 1;
    }
    std::fputs(rec.text.c_str(), f);
    std::fclose(f);
    std::printf("qm_demo_bot: %ld frames written to %s\n", rec.total, out.c_str());
    return 0;
}
