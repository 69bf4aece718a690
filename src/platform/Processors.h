#pragma once
// How many processors this process may run on: its affinity mask and, on
// Linux, the CPU quota of its cgroup, not the machine's core count, so a
// build under taskset or in a container starts no more workers than it can
// run at once.
#include <cstddef>

namespace harvola::platform {

// At least 1.
[[nodiscard]] size_t UsableProcessorCount();

}  // namespace harvola::platform
