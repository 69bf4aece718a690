// harvola-build's PATHs: a PATH that names nothing, no PATH at all, or PATHs
// without a single MP3 or Ogg file are refused with status 2 before the
// music folder is touched, so the playlist of the last build stays. A path
// left out on the way (a link that leads nowhere) gets a status line.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CliHarness.h"
#include "support/Fixtures.h"
#include "support/FolderContents.h"

namespace fs = std::filesystem;
using fixtures::Cli;
using Outcome = fixtures::ProcessOutcome;

namespace {

const std::string kNoTrack =
    "harvola-build: No MP3 or Ogg file was found in the PATHs given, so the music folder was left as it is. To "
    "empty it, use --reset.\n";

std::string NothingAt(const std::string& path) { return "harvola-build: " + path + ": no such file or folder\n"; }

// A game folder with the playlist and copies of an earlier build in it.
struct EarlierBuild {
    Cli cli;
    std::string a = fixtures::EncodeMp3(cli.dir, "a.mp3", 1.0, {"-b", "128"});
    std::string b = fixtures::EncodeOgg(cli.dir, "b.ogg", 1.0);

    EarlierBuild() {
        const Outcome run = cli.Run({"--game-folder", cli.game, a, b});
        EXPECT_EQ(run.status, 0) << run.err;
    }
};

}  // namespace

TEST(PathArguments, EachRefusalExitsTwoAndLeavesTheEarlierPlaylistAsItWas) {
    EarlierBuild earlier;
    Cli& cli = earlier.cli;
    const std::map<std::string, std::string> before = fixtures::Snapshot(cli.music);
    ASSERT_EQ(before.size(), 3u);  // the playlist and two copies

    const std::string missing = cli.dir.Join("no-such.mp3");
    const std::string missingFolder = cli.dir.Join("Albums/Gone");
    const std::string empty = cli.dir.Join("empty");
    const std::string noAudio = cli.dir.Join("no-audio");
    fs::create_directories(empty);
    fs::create_directories(noAudio + "/scans");
    fixtures::WriteBytes(noAudio + "/notes.txt", "notes");
    fixtures::WriteBytes(noAudio + "/scans/cover.jpg", "jpeg");
    fixtures::WriteBytes(noAudio + "/track.wav", "RIFF");

    struct Case {
        std::vector<std::string> paths;
        std::string out;
        std::string err;  // exactly, or for a usage error its first line
    };
    std::vector<Case> cases = {
        {{missing}, "", NothingAt(missing)},
        {{earlier.a, missing, earlier.b, missingFolder}, "", NothingAt(missing) + NothingAt(missingFolder)},
        {{}, "", "No PATH given: name the MP3 and Ogg files or folders to build from, or use --reset to empty the "
                 "music folder.\n"},
        {{empty}, "", kNoTrack},
        // The WAV is said, with how to take it.
        {{noAudio},
         "Left out 1 file in formats the game cannot play (WAV). Give --convert to take them.\n",
         kNoTrack},
        {{noAudio + "/notes.txt", empty}, "", kNoTrack},
    };
#ifndef _WIN32  // symbolic links: see tests/windows/CMakeLists.txt
    const std::string dangling = cli.dir.Join("dangling.mp3");
    fs::create_symlink(cli.dir.Join("moved-away.mp3"), dangling);
    cases.push_back({{dangling}, "Left out " + dangling + ": the link leads nowhere.\n", kNoTrack});
#endif

    for (const Case& c : cases) {
        std::vector<std::string> args = {"--game-folder", cli.game};
        args.insert(args.end(), c.paths.begin(), c.paths.end());
        const Outcome run = cli.Run(args);
        const std::string shown = c.paths.empty() ? "no PATH" : c.paths.back();
        EXPECT_EQ(run.status, 2) << shown;
        EXPECT_EQ(run.out, c.out) << shown;
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << shown;
        if (!c.paths.empty()) {
            EXPECT_EQ(run.err.size(), c.err.size()) << shown << ": " << run.err;
        }
        EXPECT_EQ(fixtures::Snapshot(cli.music), before) << shown;
    }
}

#ifndef _WIN32  // symbolic links: see tests/windows/CMakeLists.txt
TEST(PathArguments, APathLeftOutIsSaidAndTheOtherTracksAreBuilt) {
    EarlierBuild earlier;
    Cli& cli = earlier.cli;
    const std::string dangling = cli.dir.Join("dangling.ogg");
    fs::create_symlink(cli.dir.Join("moved-away.ogg"), dangling);
    const std::string loop = cli.dir.Join("loop.mp3");
    fs::create_symlink(loop, loop);

    const Outcome run = cli.Run({"--game-folder", cli.game, dangling, earlier.b, loop});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find("Recreating music folder\n")),
              "Left out " + dangling + ": the link leads nowhere.\nLeft out " + loop + ": the link loops.\n");
    // b is the only track collected, so its copy is the first.
    EXPECT_EQ(fixtures::ReadBytes(cli.music + "/inflight.m3u"), "#EXTM3U\r\n#EXTINF:0,b\r\nHVRFileG00000.ogg\r\n");
    EXPECT_EQ(fixtures::ReadBytes(cli.music + "/HVRFileG00000.ogg"), fixtures::ReadBytes(earlier.b));
    EXPECT_EQ(fixtures::NamesIn(cli.music), (std::set<std::string>{"HVRFileG00000.ogg", "inflight.m3u"}));
}
#endif
