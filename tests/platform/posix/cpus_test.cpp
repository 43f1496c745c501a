// cpus_test.cpp -- the CPUs the process may use: quota files, the affinity mask, and the
// software rasteriser's threads that follow them
#include <cstdlib>
#include <gtest/gtest.h>
#include <sched.h>
#include <string>

#include "platform/gl/gl_device.h"
#include "platform/posix/cpus.h"

TEST(Cpus, QuotaFilesGiveWholeCpusRoundedUpAndNothingForNoLimit)
{
    struct Case {
        const char *cpuMax;
        int want;
    } v2[] = {
        {"max 100000", 0},   {"150000 100000", 2}, {"200000 100000", 2}, {"100000 100000", 1},
        {"20000 100000", 1}, {"0 100000", 0},      {"100000", 0},        {"", 0},
        {"12x 100000", 0},   {"100000 0", 0},      {"1 2 3", 0},
    };
    for (const Case &c : v2)
        EXPECT_EQ(CpusOfQuota(c.cpuMax), c.want) << '"' << c.cpuMax << '"';
    // v1: the quota and the period in files of their own; -1 is no limit.
    EXPECT_EQ(CpusOfQuota("250000", "100000"), 3);
    EXPECT_EQ(CpusOfQuota("-1", "100000"), 0);
    EXPECT_EQ(CpusOfQuota("max", "100000"), 0);
}

// The affinity mask is the calling thread's: narrowed here, put back after.
struct OneCpu {
    cpu_set_t was;
    bool narrowed = false;
    OneCpu()
    {
        if (sched_getaffinity(0, sizeof was, &was) != 0)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int i = 0; i < CPU_SETSIZE; i++)
            if (CPU_ISSET(i, &was)) {
                CPU_SET(i, &one);
                break;
            }
        narrowed = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OneCpu()
    {
        if (narrowed)
            sched_setaffinity(0, sizeof was, &was);
    }
};

TEST(Cpus, TheRasteriserTakesOneThreadWhereTheProcessMayUseOneCpu)
{
    const char *chosen = std::getenv("LP_NUM_THREADS");
    std::string kept = chosen ? chosen : "";
    unsetenv("LP_NUM_THREADS");
    {
        OneCpu one;
        ASSERT_TRUE(one.narrowed);
        EXPECT_EQ(UsableCpus(), 1);
        GlLimitSoftwareThreads();
        const char *set = std::getenv("LP_NUM_THREADS");
        EXPECT_STREQ(set ? set : "(unset)", "1");
    }
    // A number the player chose stays.
    setenv("LP_NUM_THREADS", "3", 1);
    GlLimitSoftwareThreads();
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "3");
    if (chosen)
        setenv("LP_NUM_THREADS", kept.c_str(), 1);
    else
        unsetenv("LP_NUM_THREADS");
}
