#pragma once
// The two libraries of the tests that stop a converting build: "old", two
// CBR MP3s a build copies into place first, and "new", FLACs it converts.
#include <filesystem>
#include <functional>
#include <string>

#include "convert/AudioFixtures.h"
#include "support/Fixtures.h"

namespace fixtures {

// dir/old/a.mp3 and b.mp3, and dir/new/<i>.flac of seconds(i) for i below count.
inline void MakeOldAndNewLibraries(const TempDir& dir, int count, const std::function<double(int)>& seconds) {
    std::filesystem::create_directories(dir.Join("old"));
    std::filesystem::create_directories(dir.Join("new"));
    EncodeMp3(dir, "old/a.mp3", 1.0, {"-b", "128"});
    EncodeMp3(dir, "old/b.mp3", 1.5, {"-b", "128"});
    for (int i = 0; i < count; ++i) {
        convertfixtures::MakeSource(dir, convertfixtures::SourceKind::Flac, "new/" + std::to_string(i) + ".flac",
                                    seconds(i));
    }
}

}  // namespace fixtures
