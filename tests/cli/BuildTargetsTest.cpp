// What the build meets in the player's folders: links where its playlist or
// copies go, sources that are no regular files, names that are bytes rather
// than UTF-8, and a game folder that is not there.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CliHarness.h"
#include "RunningCli.h"
#include "support/Fixtures.h"
#include "support/FolderContents.h"
#include "support/WholePlaylist.h"

namespace fs = std::filesystem;
using fixtures::Cli;
using Outcome = fixtures::ProcessOutcome;

// Every row gets a fresh temporary folder, plants one link where the build is about to write, and
// compares the link's target folder before and after. The playlist check at the end covers both
// copies, so the name that was no link is checked as well.
TEST(BuildTargets, ALinkAtAPlaylistOrCopyNameIsReplacedByARealFileAndItsTargetIsUntouched) {
    // Table: which name in the music folder is a link, and to what.
    struct Case {
        const char* name;
        const char* linkName;
        bool targetExists;
    };
    for (const Case& c : {Case{"playlist to a file", "inflight.m3u", true},
                          Case{"playlist to nothing", "inflight.m3u", false},
                          Case{"copy to a file", "HVRFileG00000.mp3", true},
                          Case{"copy to nothing", "HVRFileG00001.mp3", false}}) {
        SCOPED_TRACE(c.name);
        Cli cli;
        const std::string a = fixtures::EncodeMp3(cli.dir, "a.mp3", 1.0, {"-b", "128"});
        // A different length gives the second track other bytes than the first, so copies swapped
        // by mistake would show.
        const std::string b = fixtures::EncodeMp3(cli.dir, "b.mp3", 1.1, {"-b", "128"});
        fs::create_directories(cli.music);
        const std::string target = cli.dir.Join("elsewhere/precious.txt");
        fs::create_directories(cli.dir.Join("elsewhere"));
        if (c.targetExists) fixtures::WriteBytes(target, "a player's own file");
        // The link is made even when its target is missing. Writing through such a dangling link
        // would create precious.txt, which the second snapshot would then hold.
        fs::create_symlink(target, cli.music + "/" + c.linkName);
        const auto outside = fixtures::Snapshot(cli.dir.Join("elsewhere"));

        Outcome run = cli.Run({"--game-folder", cli.game, a, b});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_FALSE(fs::is_symlink(cli.music + "/" + c.linkName));
        EXPECT_EQ(fixtures::Snapshot(cli.dir.Join("elsewhere")), outside) << "the build wrote through the link";
        fixtures::ExpectWholePlaylist(cli.music, "inflight.m3u",
                                      {{"HVRFileG00000.mp3", {fixtures::ReadBytes(a)}},
                                       {"HVRFileG00001.mp3", {fixtures::ReadBytes(b)}}});
    }
}

#ifndef _WIN32  // FIFOs, sockets and devices: see tests/windows/CMakeLists.txt
// The build runs in the background with a time limit, because opening a FIFO that nobody writes to
// can block forever. A row whose file cannot be made on this machine is skipped, not failed.
TEST(BuildTargets, ASourceThatIsNoRegularFileIsReportedAndSkippedWithoutBlocking) {
    // Table: a FIFO, a socket and a device under a track's name, between two
    // real tracks.
    struct Case {
        const char* name;
        std::function<bool(const std::string&)> make;  // false: this machine cannot make one
    };
    const std::vector<Case> cases = {
        {"fifo", [](const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; }},
        {"socket",
         [](const std::string& path) {
             int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             // The path must fit into sun_path with its terminating null, so a path exactly as
             // long as the array is already refused; the strcpy below relies on this.
             if (fd < 0 || path.size() >= sizeof address.sun_path) return false;
             std::strcpy(address.sun_path, path.c_str());
             const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
             ::close(fd);  // the socket's name stays in the folder
             return bound;
         }},
        {"device", [](const std::string& path) { return ::mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cli cli;
        const std::string a = fixtures::EncodeMp3(cli.dir, "a.mp3", 1.0, {"-b", "128"});
        const std::string b = fixtures::EncodeMp3(cli.dir, "b.mp3", 1.1, {"-b", "128"});
        const std::string odd = cli.dir.Join("x.mp3");
        // Making a device node usually takes root's rights, so an ordinary user's run normally
        // skips that row.
        if (!c.make(odd)) {
            std::printf("no %s here (%s), row skipped\n", c.name, std::strerror(errno));
            continue;
        }
        // The odd file stands between the real ones, so that the build has to get past it to reach
        // b.
        auto run = fixtures::StartCli(cli, {"--game-folder", cli.game, a, odd, b}, "odd");
        // No value means that the program was still running after ten seconds.
        std::optional<Outcome> ended = run->WaitFor(10.0);
        ASSERT_TRUE(ended) << "the build hangs on the " << c.name;
        // Left out, said so at the end, and not a success.
        EXPECT_EQ(ended->status, 1) << ended->err;
        EXPECT_EQ(ended->err, "harvola-build: 1 track could not be read or copied and is left out of the playlist.\n");
        EXPECT_NE(ended->out.find("x.mp3"), std::string::npos) << "no line names x.mp3:\n" << ended->out;
        fixtures::PlaylistReading reading;
        EXPECT_TRUE(fixtures::WholePlaylist(cli.music, "inflight.m3u",
                                            {{"HVRFileG00000.mp3", {fixtures::ReadBytes(a)}},
                                             {"HVRFileG00002.mp3", {fixtures::ReadBytes(b)}}},
                                            &reading));
        // A skipped track keeps its number: a is 0, x.mp3 would have been 1, and b stays 2. The
        // gap in the names is expected.
        EXPECT_EQ(reading.names, (std::vector<std::string>{"HVRFileG00000.mp3", "HVRFileG00002.mp3"}));
    }
}
#endif

// A lone byte 0xE4 is "ä" in Latin-1 but never a whole character in UTF-8. It stands in the game
// folder's name and in the track's name, so both the target path and the source path are put to
// the test.
TEST(BuildTargets, NamesThatAreNoUtf8AreUsedByteForByte) {
    Cli cli;
    const std::string game = cli.dir.Join("Spiele\xe4");
    const std::string music = game + "/res/Sound/Music";
    fs::create_directories(game);
    fs::create_directories(cli.dir.Join("songs"));
    const std::string track = fixtures::EncodeMp3(cli.dir, "songs/Lied\xe4.mp3", 1.0, {"-b", "128"});
    // The build adds its folders below the game folder, which leaves this list as it is. A
    // converted or repaired name would appear as a second folder beside the first.
    const auto before = fixtures::NamesIn(cli.dir.Path());

    // Table: the track given by its own name, and by its folder.
    for (const std::string& path : {track, cli.dir.Join("songs")}) {
        SCOPED_TRACE(path);
        // The second row builds over the first row's result and has to end with the same single
        // entry.
        Outcome run = cli.Run({"--game-folder", game, path});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(fixtures::NamesIn(cli.dir.Path()), before) << "a folder with another name appeared";
        fixtures::PlaylistReading reading;
        EXPECT_TRUE(fixtures::WholePlaylist(music, "inflight.m3u",
                                            {{"HVRFileG00000.mp3", {fixtures::ReadBytes(track)}}}, &reading));
        EXPECT_EQ(reading.names, std::vector<std::string>{"HVRFileG00000.mp3"}) << run.out;
    }
}

// Both commands have to fail with a message that names the folder; a last build into an existing
// folder shows that only the missing one was the obstacle.
TEST(BuildTargets, AGameFolderThatIsNotThereIsRefusedAndNothingIsMade) {
    Cli cli;
    const std::string a = fixtures::EncodeMp3(cli.dir, "a.mp3", 1.0, {"-b", "128"});
    const std::string missing = cli.dir.Join("no/such/ZAQ");  // with the separators the program shows
    // Table: a build and a reset.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--game-folder", missing, a}, {"--game-folder", missing, "--reset"}}) {
        // The last argument tells the rows apart: the track's path for the build, "--reset" for
        // the reset.
        SCOPED_TRACE(args.back());
        Outcome run = cli.Run(args);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.err.find(missing), std::string::npos) << "the message does not name the folder: " << run.err;
        // "no" is the topmost missing folder of the path, so its absence proves that no part of
        // the path was made.
        EXPECT_FALSE(fs::exists(cli.dir.Join("no")));
        EXPECT_EQ(run.out.find("Finished"), std::string::npos);
    }
    // A game folder that is there gets its res/Sound/Music.
    Outcome run = cli.Run({"--game-folder", cli.game, a});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_regular_file(cli.music + "/inflight.m3u"));
}
