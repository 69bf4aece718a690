#pragma once
// What a cache's trim meets, shared by the converted copies' cache and the
// measurements' cache, which trim alike: its entries written an hour apart,
// a temporary a killed build left, one a build may be writing now, and a
// file that is not the cache's.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Fixtures.h"

namespace convertfixtures {

struct TrimLeftovers {
    std::string stale;  // two hours old: its build is gone
    std::string fresh;  // just written
    std::string other;  // not the cache's
};

// Ages entries (oldest first) an hour apart, the newest an hour old, and
// writes the leftovers beside them.
inline TrimLeftovers AgeForTrim(const std::string& folder, const std::vector<std::string>& entries) {
    namespace fs = std::filesystem;
    const auto now = fs::file_time_type::clock::now();
    const auto count = static_cast<int>(entries.size());
    for (int i = 0; i < count; ++i) fs::last_write_time(entries[size_t(i)], now - std::chrono::hours(count - i));
    TrimLeftovers leftovers{(fs::path(folder) / ".0123456789abcdef0123456789abcdef.1.part").string(),
                            (fs::path(folder) / ".0123456789abcdef0123456789abcdef.2.part").string(),
                            (fs::path(folder) / "notes.txt").string()};
    for (const std::string& path : {leftovers.stale, leftovers.fresh, leftovers.other}) fixtures::WriteBytes(path, "x");
    fs::last_write_time(leftovers.stale, now - std::chrono::hours(2));
    return leftovers;
}

// A trim to the two newest of three entries: the oldest and the stale
// temporary go, the rest stays.
inline void ExpectOldestTrimmed(const std::vector<std::string>& entries, const TrimLeftovers& leftovers) {
    namespace fs = std::filesystem;
    EXPECT_FALSE(fs::exists(entries[0]));
    EXPECT_TRUE(fs::exists(entries[1]));
    EXPECT_TRUE(fs::exists(entries[2]));
    EXPECT_FALSE(fs::exists(leftovers.stale));
    EXPECT_TRUE(fs::exists(leftovers.fresh)) << "a build may be writing it";
    EXPECT_TRUE(fs::exists(leftovers.other)) << "not the cache's";
}

}  // namespace convertfixtures
