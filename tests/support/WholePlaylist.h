#pragma once
// What the game may find in a music folder at any instant: a playlist that is
// absent or whole, and every file it lists complete.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace fixtures {

// For each copy name, the audio (bytes without tags) a copy of that name may
// hold: a build that was cut short may leave copies of either of two
// libraries in place.
using AcceptedAudio = std::map<std::string, std::vector<std::string>>;

struct PlaylistReading {
    bool present = false;
    std::vector<std::string> names;   // the listed copies, in order
    std::vector<std::string> titles;  // their #EXTINF titles
};

// Success when musicFolder/playlistName is absent, or starts with
// "#EXTM3U\r\n", ends every line in CR LF, holds whole "#EXTINF:<seconds>,
// <title>" + name pairs, and lists only regular files (no links) whose bytes
// are among the audio accepted for their name. reading, when given, gets
// what the playlist says.
::testing::AssertionResult WholePlaylist(const std::string& musicFolder, const std::string& playlistName,
                                         const AcceptedAudio& accepted, PlaylistReading* reading = nullptr);

// The same, and the playlist must be there.
inline void ExpectWholePlaylist(const std::string& musicFolder, const std::string& playlistName,
                                const AcceptedAudio& accepted) {
    PlaylistReading reading;
    EXPECT_TRUE(WholePlaylist(musicFolder, playlistName, accepted, &reading));
    EXPECT_TRUE(reading.present) << playlistName << " is missing";
}

// Names in folder of temporary files a writer left behind.
std::set<std::string> PartFilesIn(const std::string& folder);

}  // namespace fixtures
