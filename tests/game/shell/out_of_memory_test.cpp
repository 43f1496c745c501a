// out_of_memory_test.cpp -- memory running out while the game loads is a message, not a crash
//
// Its own program: its operator new (tests/alloc_counter.h) refuses every block from a
// given size up, and the whole game runs in a child.
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <unistd.h>

#include "game.h"
#include "platform/headless/headless.h"
#include "tests/alloc_counter.h"

namespace {

int PlayWithBlocksRefusedFrom(size_t bytes)
{
    if (chdir(QM_GAME_DIR) != 0)
        return 99;
    char arg0[] = "quillmoor", arg1[] = "--headless", arg2[] = "--frames", arg3[] = "600";
    char *argv[] = {arg0, arg1, arg2, arg3, nullptr};
    refuseAllocationsFrom = bytes;
    return GameMain(4, argv, HeadlessBackends(), HeadlessBackends());
}

} // namespace

struct Shortage {
    size_t refuseFrom; // the smallest block refused
    const char *said;  // what the message must hold
};

// Blocks from 64 kB up fail already in the headless device; from 2 MB up, only the
// largest content files (the title picture and the two music loops) fail, each by name.
class OutOfMemory : public testing::TestWithParam<Shortage> {};

TEST_P(OutOfMemory, LoadingEndsWithTheReasonAndStatusOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(PlayWithBlocksRefusedFrom(GetParam().refuseFrom)),
                testing::ExitedWithCode(1), GetParam().said);
}

INSTANTIATE_TEST_SUITE_P(
    BlockSizes, OutOfMemory,
    testing::Values(Shortage{size_t(64) << 10, "out of memory"},
                    Shortage{size_t(2) << 20, "Texture/title.png: out of memory"},
                    Shortage{size_t(2) << 20, "Sound/TitleBGM.wav: out of memory"}));
