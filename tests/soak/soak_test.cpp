// soak_test.cpp -- a million frames of random play through every stage, headless
//
// The whole game runs in this process on the headless backend, frame by frame as
// the loop runs it, with random keys from a seeded generator. Random keys rarely
// finish a stage, so each visit to a stage has a budget of frames; once it is
// spent the dragon is put past the exit door every frame until the door test
// fades to the next stage, as walking through would. Enter comes at random on the
// title, Escape now and then in a stage (never on the title, where it would quit).
//
// The run prints its seed; QM_SOAK_SEED=<seed> plays the same run again, and
// QM_SOAK_FRAMES=<n> changes its length.
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unistd.h>

#include "audio/sound.h"
#include "platform/gfx.h"
#include "platform/headless/headless.h"
#include "platform/window.h"
#include "shell/input.h"
#include "shell/loop.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "shell/trace.h"
#include "stage/door.h"
#include "stage/locomotion.h"
#include "stage/setup.h"
#include "stage/stage_frame.h"
#include "title/title.h"

namespace {

#ifdef QM_SOAK_SANITIZED
const long kDefaultFrames = 150000;
#else
const long kDefaultFrames = 1000000;
#endif
const long kSettleFrames = 100000; // the resident set is taken as reference here
#ifndef QM_SOAK_SANITIZED
const long kMemoryMarginKb = 4096;
#endif

static_assert(sizeof(Vec3) == 3 * sizeof(float), "Vec3 is three floats");
static_assert(sizeof(Mat4) == 16 * sizeof(float), "Mat4 is sixteen floats");

unsigned long long EnvNumber(const char *name, unsigned long long fallback)
{
    const char *s = std::getenv(name);
    return s && *s ? std::strtoull(s, nullptr, 0) : fallback;
}

long ResidentKb()
{
    long pages = 0, resident = 0;
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(f);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The first traced global holding a NaN or an infinity, or null.
const TraceVar *NonFinite(int *element)
{
    for (const TraceVar *v = traceVars; v->name; v++) {
        size_t size, first, floats;
        switch (v->kind) {
        case TR_FLOAT:
            size = sizeof(float), first = 0, floats = 1;
            break;
        case TR_VEC3:
            size = sizeof(Vec3), first = 0, floats = 3;
            break;
        case TR_MAT4:
            size = sizeof(Mat4), first = 0, floats = 16;
            break;
        case TR_LIGHT:
            size = sizeof(Light), first = offsetof(Light, Diffuse);
            floats = (sizeof(Light) - first) / sizeof(float);
            break;
        default:
            continue;
        }
        int n = v->count ? v->count : 1;
        for (int i = 0; i < n; i++) {
            const char *base = (const char *)v->ptr + i * size + first;
            for (size_t k = 0; k < floats; k++)
                if (!std::isfinite(((const float *)base)[k])) {
                    *element = i;
                    return v;
                }
        }
    }
    return nullptr;
}

uint16_t KeyBit(int gameKey)
{
    return (uint16_t)(1u << gameKey);
}

// Runs of held keys, each 1 to 90 frames long, drawn like a restless player's.
struct RandomPlayer {
    std::mt19937_64 rng;
    long left = 0;
    uint16_t keys = 0;

    explicit RandomPlayer(unsigned long long seed) : rng(seed) {}

    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }

    uint16_t Next(bool onTitle)
    {
        if (left == 0) {
            left = std::uniform_int_distribution<long>(1, 90)(rng);
            static const struct {
                int vk;
                double p;
            } odds[] = {{GAME_WALK_UP, 0.45},     {GAME_WALK_DOWN, 0.15},    {GAME_WALK_LEFT, 0.25},
                        {GAME_WALK_RIGHT, 0.25},  {GAME_JUMP, 0.25},         {GAME_FIRE, 0.3},
                        {GAME_CAMERA_LEFT, 0.08}, {GAME_CAMERA_RIGHT, 0.08}, {GAME_TILT_DOWN, 0.06},
                        {GAME_TILT_UP, 0.06},     {GAME_START, 0.05},        {GAME_BACK, 0.0005}};
            keys = 0;
            for (const auto &o : odds)
                if (Chance(o.p))
                    keys |= KeyBit(o.vk);
        }
        left--;
        // Escape on the title quits; the soak plays on.
        return onTitle ? keys & ~KeyBit(GAME_BACK) : keys;
    }
};

struct Soak : ::testing::Test {
    char cwd[4096] = "";
    bool started = false;

    void SetUp() override
    {
        if (access(QM_GAME_DIR "/Texture/title.png", R_OK) != 0)
            GTEST_SKIP() << "the game's content is not built yet";
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(QM_GAME_DIR), 0);
        Options opt;
        opt.headless = true;
        opt.display = DISPLAY_WINDOW;
        ASSERT_EQ(StartUp(opt, HeadlessBackends()), 0);
        started = true;
    }

    void TearDown() override
    {
        if (started)
            ShutDown();
        if (*cwd) {
            EXPECT_EQ(chdir(cwd), 0);
        }
    }
};

TEST_F(Soak, RandomPlayThroughEveryStageStaysFiniteAndFlat)
{
    using Clock = std::chrono::steady_clock;
    unsigned long long seed = EnvNumber(
        "QM_SOAK_SEED", (unsigned long long)Clock::now().time_since_epoch().count() & 0xFFFFFFFF);
    long frames = (long)EnvNumber("QM_SOAK_FRAMES", kDefaultFrames);
    std::printf("soak: seed %llu, %ld frames (QM_SOAK_SEED=%llu replays this run)\n", seed, frames,
                seed);
    std::fflush(stdout);
    SCOPED_TRACE("soak seed " + std::to_string(seed));

    RandomPlayer player(seed);
    std::mt19937_64 budgets(seed ^ 0x9E3779B97F4A7C15ull);
    long budgetLow = std::max(1000L, frames / 80), budgetHigh = std::max(2000L, frames / 40);
    auto Budget = [&] {
        return std::uniform_int_distribution<long>(budgetLow, budgetHigh)(budgets);
    };

    int visits[4] = {0, 0, 0, 0}; // title, stages 1..3
    int finished = 0;             // stage 3 left through its door
    int where = 0;                // 0 title, else the stage
    long here = 0, budget = Budget(), forced = 0, settledKb = 0;
    visits[0] = 1;

    auto start = Clock::now();
    for (long f = 1; f <= frames; f++) {
        bool onTitle = scenes.current == TitleFrame;
        uint16_t keys = player.Next(onTitle);
        if (!onTitle && here > budget + 300)
            FAIL() << "frame " << f << ": stage " << stage.number << " did not end past its door";
        if (!onTitle && here > budget) {
            // Past the door: the door test fades out and sets up what comes next.
            dragon.pos = {door.pos.x, door.pos.y, door.pos.z + 3};
            keys &= ~KeyBit(GAME_BACK);
            forced++;
        } else if (onTitle && here > budget) {
            keys |= KeyBit(GAME_START);
        }

        // One frame as the loop runs it.
        ASSERT_FALSE(window->PumpEvents()) << "frame " << f;
        InputPlayRuns({{1, keys}});
        ASSERT_TRUE(InputBeginFrame());
        scenes.current();
        frameCount++;
        TraceFrame((int)frameCount);
        SoundFramePresented();

        int element = 0;
        if (const TraceVar *v = NonFinite(&element))
            FAIL() << "frame " << f << ": " << v->name << (v->count ? "[" : "")
                   << (v->count ? std::to_string(element) + "]" : "") << " is not finite";

        int now = scenes.current == TitleFrame ? 0 : stage.number;
        if (now != where) {
            if (where == 3 && now == 0 && here > 0 && dragon.pos.z > door.pos.z)
                finished++;
            visits[now]++;
            where = now;
            here = 0;
            budget = now == 0 ? 600 : Budget();
        }
        here++;
        if (f == kSettleFrames)
            settledKb = ResidentKb();
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    long endKb = ResidentKb();
    std::printf("soak: %.1f s, %.1f us a frame; visits: title %d, stage 1 %d, stage 2 %d, "
                "stage 3 %d; stage 3 finished %d times; %ld frames put past a door; "
                "resident %ld kB after %ld frames, %ld kB at the end\n",
                seconds, seconds / frames * 1e6, visits[0], visits[1], visits[2], visits[3],
                finished, forced, settledKb, kSettleFrames, endKb);

    for (int s = 1; s <= 3; s++)
        EXPECT_GE(visits[s], 2) << "stage " << s << " was not played often enough";
    EXPECT_GE(finished, 1) << "no run went through stage 3 back to the title";
#ifndef QM_SOAK_SANITIZED
    if (frames > kSettleFrames) {
        EXPECT_LE(endKb, settledKb + kMemoryMarginKb) << "the resident set grew";
    }
#endif
}

} // namespace
