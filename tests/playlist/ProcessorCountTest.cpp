// The conversion workers follow the processors this process may use, as
// `taskset` or a container's cpuset gives them, not the machine's cores.
#include <sched.h>

#include <gtest/gtest.h>

#include <vector>

#include "platform/Processors.h"
#include "playlist/ConversionAhead.h"

namespace {

std::vector<int> AllowedProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> allowed;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set)) allowed.push_back(cpu);
    }
    return allowed;
}

// Pins this process to the first count allowed processors while it lives.
class PinnedAffinity {
public:
    PinnedAffinity(const std::vector<int>& allowed, size_t count) {
        sched_getaffinity(0, sizeof before_, &before_);
        cpu_set_t set;
        CPU_ZERO(&set);
        for (size_t i = 0; i < count; ++i) CPU_SET(allowed[i], &set);
        pinned_ = sched_setaffinity(0, sizeof set, &set) == 0;
    }
    ~PinnedAffinity() { sched_setaffinity(0, sizeof before_, &before_); }
    bool Pinned() const { return pinned_; }

private:
    cpu_set_t before_{};
    bool pinned_ = false;
};

TEST(ProcessorCountTest, FollowsTheAffinityMask) {
    const std::vector<int> allowed = AllowedProcessors();
    ASSERT_FALSE(allowed.empty());
    for (size_t count : {size_t{1}, size_t{2}}) {
        if (count > allowed.size()) continue;
        PinnedAffinity pinned(allowed, count);
        ASSERT_TRUE(pinned.Pinned());
        EXPECT_EQ(harvola::platform::UsableProcessorCount(), count);
        EXPECT_EQ(harvola::ConversionAhead::DefaultWorkers(), count);
    }
    EXPECT_LE(harvola::platform::UsableProcessorCount(), allowed.size());
}

}  // namespace
