#include "platform/Processors.h"

#include <sched.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace harvola::platform {

namespace {

size_t AffinityCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    return static_cast<size_t>(CPU_COUNT(&set));
}

// The cgroup v2 folder of this process ("0::/some/path" in /proc/self/cgroup).
std::optional<std::string> CgroupFolder() {
    std::ifstream cgroups("/proc/self/cgroup");
    std::string line;
    while (std::getline(cgroups, line)) {
        if (line.rfind("0::", 0) == 0) return "/sys/fs/cgroup" + line.substr(3);
    }
    return std::nullopt;
}

// The processors' worth of the tightest "cpu.max" quota from this cgroup up
// to the root ("max 100000" where there is none), or 0 without a quota.
size_t QuotaCount() {
    std::optional<std::string> folder = CgroupFolder();
    if (!folder) return 0;
    size_t tightest = 0;
    for (std::string path = *folder; path.size() >= std::string("/sys/fs/cgroup").size();) {
        std::ifstream limit(path + "/cpu.max");
        std::string quota;
        double period = 0;
        if (limit >> quota >> period && quota != "max" && period > 0) {
            const double processors = std::ceil(std::stod(quota) / period);
            const size_t count = processors < 1 ? 1 : static_cast<size_t>(processors);
            if (tightest == 0 || count < tightest) tightest = count;
        }
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos || path == "/sys/fs/cgroup") break;
        path.resize(slash);
    }
    return tightest;
}

}  // namespace

size_t UsableProcessorCount() {
    size_t count = AffinityCount();
    const size_t quota = QuotaCount();
    if (quota != 0 && (count == 0 || quota < count)) count = quota;
    return count == 0 ? 1 : count;
}

}  // namespace harvola::platform
