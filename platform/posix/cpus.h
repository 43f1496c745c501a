// cpus.h -- how many CPUs' worth of time the process may use
#pragma once

#include <string>

// The CPUs the process may run on (its affinity mask), lowered to its control group's
// quota where one is set (cgroup v2 cpu.max, or v1 cpu.cfs_quota_us over cfs_period_us,
// rounded up), at least 1.
int UsableCpus();

// A quota file's CPUs, rounded up: v2's "QUOTA PERIOD" ("max ..." is no limit), or v1's
// quota and period given apart. 0 for no limit or text that is no quota.
int CpusOfQuota(const std::string &cpuMax);
int CpusOfQuota(const std::string &quotaUs, const std::string &periodUs);
