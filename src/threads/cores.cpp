// SPDX-License-Identifier: MIT
// The usable cores: the CPU affinity, bounded by the control group's processor quota.
#include "threads/cores.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace karvo::threads {
namespace {

constexpr unsigned kNoQuota = std::numeric_limits<unsigned>::max();

// Whole cores of `quota` microseconds of processor time per `period`, rounded up; kNoQuota
// when either is not a positive number.
unsigned coresOfQuota(double quota, double period) {
    if (!(quota > 0) || !(period > 0)) return kNoQuota;
    const double cores = std::ceil(quota / period);
    return cores >= kNoQuota ? kNoQuota : std::max(1u, static_cast<unsigned>(cores));
}

// cgroup v2: the smallest cpu.max of the process's group and the groups above it, as far as
// the mounted hierarchy shows them.
unsigned quotaV2() {
    std::ifstream self("/proc/self/cgroup");
    std::string line, path;
    while (std::getline(self, line))
        if (line.rfind("0::", 0) == 0) path = line.substr(3);
    if (path.empty()) return kNoQuota;
    unsigned least = kNoQuota;
    for (;;) {
        std::ifstream max("/sys/fs/cgroup" + (path == "/" ? std::string() : path) + "/cpu.max");
        std::string quota;
        double period = 0;
        if (max >> quota >> period && quota != "max") {
            std::istringstream in(quota);
            double q = 0;
            if (in >> q) least = std::min(least, coresOfQuota(q, period));
        }
        if (path == "/" || path.empty()) break;
        const std::size_t slash = path.find_last_of('/');
        path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    }
    return least;
}

// cgroup v1: the CFS quota of the cpu controller's hierarchy as mounted.
unsigned quotaV1() {
    for (const char* dir : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"}) {
        std::ifstream quotaFile(std::string(dir) + "/cpu.cfs_quota_us");
        std::ifstream periodFile(std::string(dir) + "/cpu.cfs_period_us");
        double quota = 0, period = 0;
        if (quotaFile >> quota && periodFile >> period) return coresOfQuota(quota, period);
    }
    return kNoQuota;
}

unsigned quotaCores() {
    static const unsigned cores = std::min(quotaV2(), quotaV1());
    return cores;
}

}  // namespace

unsigned usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const unsigned affinity =
        sched_getaffinity(0, sizeof set, &set) == 0 ? static_cast<unsigned>(CPU_COUNT(&set)) : 1u;
    return std::max(1u, std::min(affinity, quotaCores()));
}

unsigned threadsBeside(unsigned most) { return std::min(most, usableCores() - 1); }

}  // namespace karvo::threads
