// The measurements' cache on a real file system, trimmed as the converted
// copies' cache is: the oldest entries out first past the cap, never one the
// build found or kept, and the temporaries a killed build left.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/LoudnessCache.h"
#include "convert/TrimFixtures.h"
#include "support/Fixtures.h"

namespace harvola {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A source of its own for each measurement: the key is the source's identity.
ConversionKey SourceKey(const fixtures::TempDir& dir, const std::string& name) {
    fixtures::WriteBytes(dir.Join(name), name);
    std::optional<ConversionKey> key = LoudnessKeyOf(dir.Join(name));
    EXPECT_TRUE(key.has_value()) << name;
    return key.value_or(ConversionKey{});
}

TrackLoudness Measured(double lufs) {
    TrackLoudness loudness;
    loudness.integratedLufs = lufs;
    loudness.truePeakDb = -3;
    loudness.samplePeakDb = -3.5;
    loudness.seconds = 60;
    return loudness;
}

// The names the folder gained since before.
std::vector<std::string> Added(const std::string& folder, const std::vector<std::string>& before) {
    std::vector<std::string> added;
    for (const std::string& name : Names(folder)) {
        if (std::find(before.begin(), before.end(), name) == before.end()) added.push_back(name);
    }
    return added;
}

TEST(LoudnessCache, TrimRemovesTheOldestEntriesFirstKeepsThoseUsedAndTemporariesLeftByAKilledBuild) {
    fixtures::TempDir dir;
    const std::string folder = dir.Join("loudness");
    std::vector<ConversionKey> keys;
    std::vector<std::string> entries;  // oldest first
    {
        LoudnessCache earlier(folder);  // an earlier build, finished before the trim
        ASSERT_TRUE(earlier.Open());
        for (int i = 0; i < 3; ++i) {
            const std::vector<std::string> before = Names(folder);
            keys.push_back(SourceKey(dir, "t" + std::to_string(i) + ".mp3"));
            earlier.Keep(keys.back(), Measured(-20 - i));
            const std::vector<std::string> added = Added(folder, before);
            ASSERT_EQ(added.size(), 1u);
            entries.push_back((fs::path(folder) / added.front()).string());
        }
    }
    // Written in this order, an hour apart; their names are in no such order.
    const convertfixtures::TrimLeftovers leftovers = convertfixtures::AgeForTrim(folder, entries);

    LoudnessCache trimming(folder);
    ASSERT_TRUE(trimming.Open());
    trimming.Trim(2);
    convertfixtures::ExpectOldestTrimmed(entries, leftovers);

    // A build's own entries, found and kept, stay even past the cap; the
    // oldest of the others goes.
    LoudnessCache capped(folder);
    ASSERT_TRUE(capped.Open());
    const std::optional<TrackLoudness> found = capped.Find(keys[1]);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->integratedLufs, -21);
    const std::vector<std::string> before = Names(folder);
    capped.Keep(SourceKey(dir, "new.mp3"), Measured(-9));
    const std::vector<std::string> kept = Added(folder, before);
    ASSERT_EQ(kept.size(), 1u);
    capped.Trim(1);
    std::vector<std::string> expected = {fs::path(leftovers.fresh).filename().string(), fs::path(entries[1]).filename().string(),
                                         kept.front(), "notes.txt"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(folder), expected);
}

}  // namespace
}  // namespace harvola
