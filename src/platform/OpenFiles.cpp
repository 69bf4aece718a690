#include "platform/OpenFiles.h"

#ifndef _WIN32
#include <dirent.h>
#include <sys/resource.h>
#endif

namespace harvola::platform {

#ifdef _WIN32
std::optional<std::size_t> OpenFilesLeft() { return std::nullopt; }  // handles have no limit as low as a build needs
#else
std::optional<std::size_t> OpenFilesLeft() {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    std::size_t open = 0;
    if (DIR* descriptors = opendir("/proc/self/fd")) {
        while (const dirent* entry = readdir(descriptors)) {
            if (entry->d_name[0] != '.') ++open;
        }
        closedir(descriptors);
        if (open > 0) --open;  // the listing's own
    } else {
        open = 3;  // no /proc: the standard three
    }
    const auto cap = static_cast<std::size_t>(limit.rlim_cur);
    return cap > open ? cap - open : 0;
}
#endif

}  // namespace harvola::platform
