#pragma once
// What the game may find in a music folder at any instant, entry by entry:
// each playlist that exists lists only whole files, and each entry plays
// exactly the track its #EXTINF title names. The expected audio comes from
// a clean build of the same library elsewhere.
//
//     fixtures::TitledAudio expected;
//     ASSERT_TRUE(fixtures::ReadReferenceBuild(referenceMusic, "inflight.m3u", &expected));
//     ... interrupt a build of the same library over cli.music ...
//     EXPECT_TRUE(fixtures::EveryEntryPlaysItsTitle(cli.music, expected));
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace fixtures {

// #EXTINF title -> the bytes of the copy a build lists under it.
using TitledAudio = std::map<std::string, std::string>;

struct PlaylistEntry {
    std::string title;  // the text after the comma of the #EXTINF line
    std::string name;   // the file name on the next line
};

// The entries of the playlist at path: it must start with "#EXTM3U" CR LF
// and hold whole "#EXTINF:<seconds>,<title>" + name pairs, each line ended
// by CR LF.
::testing::AssertionResult ReadPlaylistEntries(const std::string& path, std::vector<PlaylistEntry>* entries);

// Adds to audio each title of musicFolder/playlistName with the bytes of
// the copy listed under it. Fails when the playlist is missing or broken,
// when a title is already known, or when two titles would share the same
// bytes (then a copy holding the wrong track could not be told apart).
::testing::AssertionResult ReadReferenceBuild(const std::string& musicFolder, const std::string& playlistName,
                                              TitledAudio* audio);

// Checks inflight.m3u and login.m3u in musicFolder where they exist: every
// entry's file is a regular file there whose bytes are exactly the audio
// expected for the title on its #EXTINF line. The failure counts the wrong
// entries and describes the first few, naming the title whose audio a
// wrong copy holds when it holds another known track.
::testing::AssertionResult EveryEntryPlaysItsTitle(const std::string& musicFolder, const TitledAudio& expected);

}  // namespace fixtures
