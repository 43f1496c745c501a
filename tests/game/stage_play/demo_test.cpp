// demo_test.cpp -- the real game binary playing demos on the stages, read back through its trace
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "assets/texture.h"
#include "platform/gfx.h"
#include "trace_reader.h"

namespace {

const char *const traced =
    "currentScene,stageNo,candle1Lit,candle2Lit,doorTimer,doorPos,woodBoxRemain,woodBoxGone,"
    "ropeBurnt,fallBlockPos,metalBoxPos,breathPose,breathing,fireAlive,dragonPos,onGround,"
    "jumping,fluttering,walkSpeed,legSwing,yawSpeed,viewPitch,fallSpeed";

// Plays a demo headless with the trace on; the frames of the trace, or none on failure.
std::vector<Json> PlayDemo(const std::string &demo, const std::string &extra = "")
{
    std::string tag = std::to_string(getpid());
    std::string trace = testing::TempDir() + "qm_stage_trace" + tag + ".json";
    std::string cmd = std::string("cd '") + QM_GAME_DIR + "' && '" + QM_GAME_BINARY +
                      "' --headless --playdemo '" + demo + "' --trace '" + trace +
                      "' --trace-only " + traced + " " + extra + " >/dev/null 2>&1 </dev/null";
    int raw = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << cmd;
    std::string error;
    std::vector<Json> frames = ReadTrace(trace, &error);
    EXPECT_FALSE(frames.empty()) << error;
    std::remove(trace.c_str());
    return frames;
}

std::string Demo(const char *name)
{
    return std::string(QM_SOURCE_DIR) + "/demos/" + name;
}

// Where the game is in a frame: "TitleFrame" or "StageFrame 1" ... "StageFrame 3".
std::string Place(const Json &f)
{
    std::string scene = f["currentScene"].text;
    return scene == "StageFrame" ? scene + " " + std::to_string(f["stageNo"].I()) : scene;
}

struct FullGame : ::testing::Test {
    static std::vector<Json> frames;
    // A failure here after a change to the stages: write the demo again with qm_demo_bot.
    static void SetUpTestSuite() { frames = PlayDemo(Demo("full-game.demo")); }

    // The first frame from `from` on for which `pred` holds; -1 when none does.
    template <class P> static int Find(int from, P pred)
    {
        for (size_t i = from; i < frames.size(); i++)
            if (pred(frames[i]))
                return (int)i;
        return -1;
    }
};
std::vector<Json> FullGame::frames;

TEST_F(FullGame, PlaysEveryStageInOrderAndReturnsToTheTitle)
{
    ASSERT_FALSE(frames.empty());
    std::vector<std::string> places;
    for (size_t i = 0; i < frames.size(); i++) {
        std::string p = Place(frames[i]);
        if (places.empty() || places.back() != p) {
            places.push_back(p);
            if (i == 0)
                continue;
            // What the stage that ended asked of the player was done before its door.
            const Json &last = frames[i - 1];
            if (last["currentScene"].text != "StageFrame")
                continue;
            SCOPED_TRACE(Place(last));
            EXPECT_EQ(last["candle1Lit"].I(), 1);
            EXPECT_EQ(last["candle2Lit"].I(), 1);
            EXPECT_GT(last["doorTimer"].I(), 317);
            EXPECT_GT(last["dragonPos"].V().z, last["doorPos"].V().z);
            if (last["stageNo"].I() == 3) {
                for (int k = 0; k < 3; k++)
                    EXPECT_EQ(last["woodBoxGone"][k].I(), 1) << k;
                EXPECT_EQ(last["ropeBurnt"].I(), 1);
            }
        }
    }
    const std::vector<std::string> expected = {"TitleFrame", "StageFrame 1", "StageFrame 2",
                                               "StageFrame 3", "TitleFrame"};
    EXPECT_EQ(places, expected);
}

TEST_F(FullGame, EachDoorRisesFromTheFrameItsSecondCandleIsLit)
{
    int from = 0;
    for (int stage = 1; stage <= 3; stage++) {
        SCOPED_TRACE(stage);
        int lit = Find(from, [stage](const Json &f) {
            return f["stageNo"].I() == stage && f["currentScene"].text == "StageFrame" &&
                   f["candle1Lit"].I() && f["candle2Lit"].I();
        });
        ASSERT_GT(lit, 0);
        const Json &f = frames[lit];
        EXPECT_EQ(f["doorTimer"].I(), 1);
        EXPECT_EQ(CountSoundCalls(f, "Play", "sndDoor1"), 1);
        float y0 = frames[lit - 1]["doorPos"].V().y;
        const Json &stop = frames[lit + 316];
        EXPECT_EQ(CountSoundCalls(stop, "Play", "sndDoor2"), 1);
        EXPECT_NEAR(stop["doorPos"].V().y - y0, 7.9f, 1e-3f);
        EXPECT_EQ(stop["doorPos"].V().x, frames[lit - 1]["doorPos"].V().x);
        from = lit + 317;
    }
}

TEST_F(FullGame, WoodenBoxesBurnAPercentAFrameAndTheirStacksFallInTwentyFrames)
{
    for (int k = 0; k < 3; k++) {
        SCOPED_TRACE(k);
        int first = Find(0, [k](const Json &f) { return f["woodBoxRemain"][k].I() < 100; });
        int gone = Find(0, [k](const Json &f) { return f["woodBoxGone"][k].I() == 1; });
        ASSERT_GT(first, 0);
        ASSERT_GT(gone, first);
        // Never more than 1 a frame, and it reaches 0 in the frame the box goes.
        for (int i = first; i <= gone; i++) {
            int drop = frames[i - 1]["woodBoxRemain"][k].I() - frames[i]["woodBoxRemain"][k].I();
            EXPECT_TRUE(drop == 0 || drop == 1) << "frame " << i;
        }
        EXPECT_EQ(frames[gone]["woodBoxRemain"][k].I(), 0);
        // Both boxes of the stack land together in the 20th frame of the fall.
        Vec3 lower = frames[gone - 1]["metalBoxPos"][2 * k].V();
        EXPECT_EQ(lower.y, 4.0f);
        EXPECT_GT(frames[gone + 18]["metalBoxPos"][2 * k].V().y, 0.0f);
        EXPECT_EQ(frames[gone + 19]["metalBoxPos"][2 * k].V().y, 0.0f);
        EXPECT_EQ(frames[gone + 19]["metalBoxPos"][2 * k + 1].V().y, 4.0f);
    }
}

TEST_F(FullGame, BurntRopeDropsTheBlockToTheFloorWithOneThud)
{
    int burnt = Find(0, [](const Json &f) { return f["ropeBurnt"].I() == 1; });
    ASSERT_GT(burnt, 0);
    EXPECT_FLOAT_EQ(frames[burnt]["fallBlockPos"].V().y, 17 - 0.02f);
    EXPECT_GT(frames[burnt + 39]["fallBlockPos"].V().y, 0.0f);
    EXPECT_EQ(frames[burnt + 40]["fallBlockPos"].V().y, 0.0f); // the 41st frame
    int thuds = 0;
    for (const Json &f : frames)
        thuds += CountSoundCalls(f, "Play", "sndBfall");
    EXPECT_EQ(thuds, 1);
}

TEST_F(FullGame, FireComesOutOnlyInTheFullPoseOnTheGround)
{
    int breaths = 0;
    for (size_t i = 1; i < frames.size(); i++) {
        const Json &f = frames[i], &prev = frames[i - 1];
        int spawned = 0;
        for (int s = 0; s < 16; s++)
            spawned += f["fireAlive"][s].I() > prev["fireAlive"][s].I();
        if (!spawned)
            continue;
        breaths++;
        EXPECT_EQ(spawned, 1) << "frame " << i;
        EXPECT_EQ(prev["breathPose"].F(), 30.0f) << "frame " << i;
        EXPECT_EQ(f["breathing"].I(), 1) << "frame " << i;
    }
    EXPECT_GT(breaths, 250); // the boxes alone take 300 frames of the burning ray
    // Every fire sound is placed before it plays.
    for (const Json &f : frames) {
        for (int j = 0; j < 10; j++) {
            std::string slot = "sndFire[" + std::to_string(j) + "]";
            EXPECT_EQ(CountSoundCalls(f, "Play", slot), CountSoundCalls(f, "SetPosition", slot));
        }
    }
}

TEST_F(FullGame, FootstepsEvery22FramesAlternatingWhileWalking)
{
    std::string last;
    int lastFrame = -100, strides = 0;
    for (const Json &f : frames) {
        for (const char *slot : {"sndWalk1", "sndWalk2"}) {
            if (!CountSoundCalls(f, "Play", slot))
                continue;
            int gap = f["frame"].I() - lastFrame;
            EXPECT_GE(gap, 22) << "frame " << f["frame"].I();
            // An unbroken walk: the other foot, one stride later. (A jump or a halt may
            // skip a footstep, so the next one can be the same foot.)
            if (gap == 22) {
                EXPECT_NE(last, slot) << "frame " << f["frame"].I();
                strides++;
            }
            last = slot;
            lastFrame = f["frame"].I();
        }
    }
    EXPECT_GT(strides, 100);
}

// The bot that wrote the demo still finds its way through the stages as they are built;
// when the stages change and this passes while the demo tests fail, write the demo again.
TEST(StageDemos, BotStillFinishesTheGame)
{
    std::string out = testing::TempDir() + "qm_bot" + std::to_string(getpid()) + ".demo";
    std::string cmd = std::string("'") + QM_DEMO_BOT + "' '" + QM_GAME_DIR + "' '" + out +
                      "' >/dev/null 2>&1 </dev/null";
    int raw = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << cmd;
    std::remove(out.c_str());
}

// The jump and the walk on stage 1 with the real content.
TEST(StageDemos, JumpsAndWalkOnStage1)
{
    std::vector<Json> frames = PlayDemo(Demo("stage1-jumps.demo"));
    ASSERT_GT(frames.size(), 400u);
    int start = 0;
    while (start < (int)frames.size() && frames[start]["currentScene"].text != "StageFrame")
        start++;
    ASSERT_LT(start, 100);
    start++; // the frame that starts the stage is a title frame; the updates follow
    // The demo: 40 frames standing, X held 100 frames, 30 free, X tapped once, 60 free,
    // then Up 60 frames and nothing.
    int held = start + 40;
    float ground = frames[held - 1]["dragonPos"].V().y;
    float top = -100;
    int topAt = 0;
    for (int i = held; i < held + 100; i++)
        if (frames[i]["dragonPos"].V().y > top) {
            top = frames[i]["dragonPos"].V().y;
            topAt = i - held + 1;
        }
    EXPECT_NEAR(top - ground, 2.564f, 0.002f); // 0.6 x (1 + 1/2 + ... + 1/39) + 0.012
    EXPECT_EQ(topAt, 39);
    EXPECT_EQ(frames[held + 19]["fluttering"].I(), 0);
    EXPECT_EQ(frames[held + 20]["fluttering"].I(), 1);
    int tap = held + 130;
    EXPECT_NEAR(frames[tap]["dragonPos"].V().y - frames[tap - 1]["dragonPos"].V().y, 0.612f, 1e-4f);
    EXPECT_EQ(frames[tap + 59]["onGround"].I(), 1);
    // Up from rest: full speed after 20 frames, 7 frames of coast after release.
    int walk = tap + 60;
    EXPECT_EQ(frames[walk + 19]["walkSpeed"].F(), 1.0f);
    Vec3 a = frames[walk + 30]["dragonPos"].V(), b = frames[walk + 31]["dragonPos"].V();
    EXPECT_NEAR(b.z - a.z, 1 / 5.2f, 1e-4f);
    int moving = 0;
    for (int i = walk + 60; i < walk + 75; i++)
        moving += frames[i]["dragonPos"].V().z != frames[i - 1]["dragonPos"].V().z;
    EXPECT_EQ(moving, 7);
}

struct TraceCheck {
    const char *what;
    int frame;        // counted from the first stage update, 1 being the first
    const char *name; // a traced float, or a dragonPos component "dragonPos.x"
    float expected, tolerance;
};

TEST(StageDemos, WalkIntoAWallAndCameraKeysOnStage1)
{
    std::vector<Json> frames = PlayDemo(Demo("stage1-moves.demo"));
    ASSERT_GT(frames.size(), 400u);
    int first = 0; // index of the first stage update
    while (first < (int)frames.size() && frames[first]["currentScene"].text != "StageFrame")
        first++;
    first++;
    auto value = [&](int frame, const std::string &name) {
        const Json &f = frames.at(first + frame - 1);
        if (name.compare(0, 10, "dragonPos.") == 0) {
            Vec3 p = f["dragonPos"].V();
            return name[10] == 'x' ? p.x : name[10] == 'y' ? p.y : p.z;
        }
        return f[name].F();
    };
    const TraceCheck checks[] = {
        // Two groups see the wall at z = -42, the facing group probing from before the step:
        // 2 (3 - d) = 1 + 1 / 5.2 leaves the dragon 2.6 short of it.
        {"settled short of the wall", 120, "dragonPos.z", -39.404f, 0.01f},
        // While it coasts the pushes go on and ease it back toward the clearance of 3.
        {"eased back while coasting", 140, "dragonPos.z", -39.2f, 0.2f},
        {"no drift along the wall", 140, "dragonPos.x", 0.0f, 0.01f},
        {"full turning speed after 15 frames of A", 155, "yawSpeed", 1.5000002f, 0},
        {"the turn coasts out", 170, "yawSpeed", 0.0f, 0},
        {"S brings the pitch down to 1.46", 259, "viewPitch", 1.46f, 0.01f},
        {"released, it drifts back a 25th a frame", 260, "viewPitch", 1.46f + (30 - 1.46f) / 25,
         0.01f},
    };
    for (const TraceCheck &c : checks) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(value(c.frame, c.name), c.expected, c.tolerance);
    }
    float minX = 0;
    for (int k = 1; k <= 140; k++)
        minX = std::min(minX, value(k, "dragonPos.x"));
    EXPECT_GT(minX, -4.0f); // never closer than 2 to the wall
}

TEST(StageDemos, FallingOutOfStage2sPitComesBackAt15)
{
    std::vector<Json> frames = PlayDemo(Demo("stage2-pit.demo"));
    ASSERT_GT(frames.size(), 100u);
    int out = -1;
    for (size_t i = 1; i < frames.size(); i++)
        if (frames[i]["stageNo"].I() == 2 && frames[i]["dragonPos"].V().y == 15.0f &&
            frames[i - 1]["dragonPos"].V().y < -90) {
            out = (int)i;
            break;
        }
    ASSERT_GT(out, 0);
    const Json &before = frames[out - 1], &after = frames[out];
    EXPECT_EQ(after["fallSpeed"].F(), 0.0f);
    EXPECT_EQ(after["dragonPos"].V().x, before["dragonPos"].V().x); // same x and z
    EXPECT_EQ(after["dragonPos"].V().z, before["dragonPos"].V().z);
    EXPECT_EQ(before["viewPitch"].F(), 80.0f); // the long fall looked down on the dragon
    // Steered out of the pit while falling again, it lands on the floor beside it.
    const Json &last = frames.back();
    EXPECT_EQ(last["onGround"].I(), 1);
    EXPECT_NEAR(last["dragonPos"].V().y, -0.012f, 1e-4f);
    EXPECT_LT(last["dragonPos"].V().x, 21.0f);
}

// Windowed: the moments the issues ask to see, taken from the full game and kept as
// test output in build/test-output/stage_play.
TEST(StageScreenshots, DragonWalkingJumpingOnASlopeBreathingFireCandleAndDoor)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY";
    std::vector<Json> frames = PlayDemo(Demo("full-game.demo"));
    ASSERT_FALSE(frames.empty());
    auto find = [&](auto pred) {
        for (size_t i = 1; i < frames.size(); i++)
            if (pred(frames[i], frames[i - 1]))
                return (int)i;
        return -1;
    };
    auto in = [](const Json &f, int stage) {
        return f["currentScene"].text == "StageFrame" && f["stageNo"].I() == stage;
    };
    struct Shot {
        const char *name;
        int index;
    };
    std::vector<Shot> shots = {
        {"walking", find([&](const Json &f, const Json &) {
             return in(f, 1) && f["walkSpeed"].F() == 1.0f && f["legSwing"].I() == 30;
         })},
        {"jumping", find([&](const Json &f, const Json &) { // over the gap at 8
             return in(f, 2) && f["jumping"].I() && f["dragonPos"].V().y > 10.3f;
         })},
        {"slope", find([&](const Json &f, const Json &) {
             Vec3 d = f["dragonPos"].V();
             return in(f, 2) && d.x < -24 && d.z > 14 && d.z < 18;
         })},
        {"fire", find([&](const Json &f, const Json &) {
             return in(f, 3) && f["breathing"].I() && f["fireAlive"][8].I(); // at a box
         })},
        {"candle", find([&](const Json &f, const Json &) {
             return in(f, 1) && f["candle2Lit"].I() && f["doorTimer"].I() == 60;
         })},
        {"door",
         find([&](const Json &f, const Json &) { return in(f, 1) && f["doorTimer"].I() == 330; })},
    };
    std::string dir = std::string(QM_BINARY_DIR) + "/test-output/stage_play";
    mkdir((std::string(QM_BINARY_DIR) + "/test-output").c_str(), 0755);
    mkdir(dir.c_str(), 0755);
    std::string args = "--window --timedemo '" + Demo("full-game.demo") + "'";
    int last = 0;
    for (const Shot &s : shots) {
        ASSERT_GT(s.index, 0) << s.name;
        int frame = frames[s.index]["frame"].I();
        args += " --screenshot " + std::to_string(frame) + ":'" + dir + "/" + s.name + ".png'";
        last = std::max(last, frame);
    }
    args += " --frames " + std::to_string(last);
    std::string cmd = std::string("cd '") + QM_GAME_DIR + "' && '" + QM_GAME_BINARY + "' " + args +
                      " >/dev/null 2>&1 </dev/null";
    int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << cmd;
    for (const Shot &s : shots) {
        SCOPED_TRACE(s.name);
        Image img;
        std::string why;
        std::string path = dir + "/" + s.name + ".png";
        ASSERT_TRUE(LoadImageFile(path.c_str(), &img, &why)) << why;
        EXPECT_EQ(img.width, 640);
        EXPECT_EQ(img.height, 480);
        // A lit scene: many distinct colours, not a black or blank frame.
        std::vector<uint32_t> colours;
        for (size_t p = 0; p + 3 < img.rgba.size(); p += 4 * 97)
            colours.push_back(img.rgba[p] | img.rgba[p + 1] << 8 | img.rgba[p + 2] << 16);
        std::sort(colours.begin(), colours.end());
        colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
        EXPECT_GT(colours.size(), 50u);
    }
}

} // namespace
