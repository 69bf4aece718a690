#pragma once
// What a harvola-build run leaves where a player would look: the
// temporaries of its music folder and of its conversion cache, and the
// game folder as it was.
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "CliHarness.h"
#include "support/WholePlaylist.h"

namespace fixtures {

// The converted copies harvola-build keeps: HOME is the configuration
// folder, and no XDG_CACHE_HOME is set.
inline std::string CacheOf(const Cli& cli) { return cli.config + "/.cache/harvola/converted"; }

// The cache's temporaries: ".<name>.part".
inline std::set<std::string> CacheTemporaries(const Cli& cli) {
    std::set<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(CacheOf(cli), ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".") && name.ends_with(".part")) names.insert(name);
    }
    return names;
}

// Temporaries left anywhere a build writes, as "music/<name>" and "cache/<name>".
inline std::set<std::string> TemporariesLeft(const Cli& cli) {
    std::set<std::string> left;
    std::error_code ignored;
    if (std::filesystem::exists(cli.music, ignored)) {
        for (const std::string& name : PartFilesIn(cli.music)) left.insert("music/" + name);
    }
    for (const std::string& name : CacheTemporaries(cli)) left.insert("cache/" + name);
    return left;
}

// The paths whose entries differ between two snapshots (fixtures::Snapshot):
// a failure names them rather than printing their bytes.
inline std::set<std::string> ChangedPaths(const std::map<std::string, std::string>& before,
                                          const std::map<std::string, std::string>& after) {
    std::set<std::string> changed;
    for (const auto& [path, entry] : before) {
        auto found = after.find(path);
        if (found == after.end() || found->second != entry) changed.insert(path);
    }
    for (const auto& [path, entry] : after) {
        if (!before.contains(path)) changed.insert(path);
    }
    return changed;
}

// Waits up to seconds for done(), polling.
template <typename Done>
bool WaitUntil(double seconds, Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

}  // namespace fixtures
