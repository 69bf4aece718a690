#pragma once
// What a child process costs to run: wall seconds and the CPU seconds (user +
// system) of it and everything it waited for, shared by the benchmarks that
// time whole commands.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/Process.h"

namespace bench {

struct Cost {
    double wall = 1e9;
    double cpu = 1e9;
};

inline double CpuSecondsOfChildren() {
    struct rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// RUSAGE_CHILDREN grows by what the waited-for child used. A failed run ends
// the benchmark.
inline Cost Measure(const std::vector<std::string>& args) {
    int status = -1;
    const double cpuBefore = CpuSecondsOfChildren();
    Cost cost;
    cost.wall = fixtures::TimedRun(args, &status);
    cost.cpu = CpuSecondsOfChildren() - cpuBefore;
    if (status != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", args[0].c_str(), status);
        std::exit(1);
    }
    return cost;
}

}  // namespace bench
