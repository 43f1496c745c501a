// cpus.cpp -- the process's CPUs: its affinity mask and its control group's quota
#include "platform/posix/cpus.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sched.h>
#include <sstream>
#include <thread>

// A line of a file without its newline; false when the file cannot be read (gone, or no
// file handle left: the caller then counts no quota).
static bool ReadLine(FILE *f, std::string *line)
{
    char buf[4096];
    if (!f || !std::fgets(buf, sizeof buf, f))
        return false;
    *line = buf;
    if (!line->empty() && line->back() == '\n')
        line->pop_back();
    return true;
}

static bool ReadWord(const std::string &path, std::string *word)
{
    FILE *f = std::fopen(path.c_str(), "r");
    bool ok = ReadLine(f, word);
    if (f)
        std::fclose(f);
    return ok;
}

static int CpusOf(long long quota, long long period)
{
    if (quota <= 0 || period <= 0)
        return 0;
    return (int)std::min<long long>((quota + period - 1) / period, 1 << 20);
}

// A whole decimal number and nothing else.
static bool Number(const std::string &text, long long *value)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    *value = std::strtoll(text.c_str(), &end, 10);
    return end && *end == '\0';
}

int CpusOfQuota(const std::string &cpuMax)
{
    std::istringstream in(cpuMax);
    std::string quota, period, rest;
    long long q, p;
    if (!(in >> quota >> period) || (in >> rest) || !Number(quota, &q) || !Number(period, &p))
        return 0; // "max 100000", or no quota at all
    return CpusOf(q, p);
}

int CpusOfQuota(const std::string &quotaUs, const std::string &periodUs)
{
    long long q, p;
    return Number(quotaUs, &q) && Number(periodUs, &p) ? CpusOf(q, p) : 0;
}

// The tightest quota on the group at `path` under `root` and on the groups above it.
static int QuotaUpFrom(const std::string &root, std::string path, bool v2)
{
    int least = 0;
    for (;;) {
        std::string dir = root + path, a, b;
        int n = 0;
        if (v2 && ReadWord(dir + "/cpu.max", &a))
            n = CpusOfQuota(a);
        else if (!v2 && ReadWord(dir + "/cpu.cfs_quota_us", &a) &&
                 ReadWord(dir + "/cpu.cfs_period_us", &b))
            n = CpusOfQuota(a, b);
        if (n > 0)
            least = least ? std::min(least, n) : n;
        if (path.empty() || path == "/")
            return least;
        path.erase(path.find_last_of('/'));
    }
}

// The quota of the groups /proc/self/cgroup names, v2 ("0::/path") and v1's cpu
// controller ("4:cpu,cpuacct:/path"), where they are mounted in the usual places.
static int CgroupQuota()
{
    FILE *in = std::fopen("/proc/self/cgroup", "r");
    std::string line;
    int least = 0;
    while (ReadLine(in, &line)) {
        size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
        if (b == std::string::npos)
            continue;
        std::string controllers = line.substr(a + 1, b - a - 1), path = line.substr(b + 1);
        int n = 0;
        if (controllers.empty()) {
            n = QuotaUpFrom("/sys/fs/cgroup", path, true);
        } else if (("," + controllers + ",").find(",cpu,") != std::string::npos) {
            n = QuotaUpFrom("/sys/fs/cgroup/" + controllers, path, false);
            if (n == 0)
                n = QuotaUpFrom("/sys/fs/cgroup/cpu", path, false);
        }
        if (n > 0)
            least = least ? std::min(least, n) : n;
    }
    if (in)
        std::fclose(in);
    return least;
}

int UsableCpus()
{
    int n = (int)std::max(1u, std::thread::hardware_concurrency());
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        n = std::max(1, CPU_COUNT(&set));
    int quota = CgroupQuota();
    return quota > 0 ? std::min(n, quota) : n;
}
