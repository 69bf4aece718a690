// harvola-build facing a hostile machine: a full disk, a read-only or
// misshapen music folder, unreadable sources, an unwritable log, links out of
// the music folder. Each run is a real process; an unprivileged one (user
// "nobody" when we are root) where permissions are the point.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CliHarness.h"
#include "support/Fixtures.h"
#include "support/FolderContents.h"
#include "support/NeedsRoot.h"
#include "support/Privileges.h"
#include "support/TmpfsMount.h"

namespace fs = std::filesystem;
using fixtures::Cli;
using fixtures::ModeGuard;
using fixtures::NamesIn;
using fixtures::ReadOnlyFolder;
using fixtures::Snapshot;
using fixtures::TmpfsMount;
using Outcome = fixtures::ProcessOutcome;

namespace {

// Cuts text at each newline and drops the newlines. A final newline adds no empty line, while
// blank lines inside are kept: "a\n\nb\n" gives "a", "", "b". Empty text gives an empty vector, so
// a caller taking back() or [0] needs output to be there.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        // A last line without a newline runs to the end of the text; start then becomes size + 1,
        // which ends the loop.
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// run, a build like unsaved whose log could not be written for error:
// the warning second on standard output and alone on standard error.
void ExpectLogOnlyShown(const Outcome& unsaved, const Outcome& run, const std::string& logPath, int error) {
    const std::string warning = "Cannot save the log to " + logPath + " (" + std::strerror(error) +
                                "); lines are only shown here.";
    std::vector<std::string> expected = SplitLines(unsaved.out);
    // Inserting at begin() + 1 needs at least one line in the output of the unsaved run.
    expected.insert(expected.begin() + 1, warning);
    // The whole output is compared, so both runs must get the same sources in the same order; the
    // warning may be the only difference.
    EXPECT_EQ(SplitLines(run.out), expected);
    EXPECT_EQ(run.err, "harvola: " + warning + "\n");
}

}  // namespace

TEST(FaultCli, AFullDiskWhileCopyingExitsOneNamingTheCopyAndListsOnlyWholeCopies) {
    SKIP_UNLESS_ROOT("a tmpfs mount as a full disk");
    Cli cli;
    // At 128 kbit/s a second of audio takes about 16 KB. The first two tracks need some 32 KB and
    // fit into 256 KB, but the 20 s track needs about 320 KB and cannot fit even alone, so the
    // disk fills during the third copy. The sources are encoded into cli.dir, not into the game
    // folder.
    TmpfsMount disk(cli.game, "size=256k");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    std::vector<std::string> sources, audio, bytes;
    for (const auto& [name, seconds] : std::vector<std::pair<std::string, double>>{
             {"1.mp3", 1.0}, {"2.mp3", 1.0}, {"3 big.mp3", 20.0}, {"4.mp3", 1.0}}) {
        sources.push_back(fixtures::EncodeMp3(cli.dir, name, seconds, {"-b", "128"}));
        audio.push_back(fixtures::ReadBytes(sources.back()));
        fixtures::AddId3v2(sources.back(), {"A title long enough " + name, "", "", ""}, 3);
        // Read after tagging, so the last check compares the sources exactly as the build received
        // them.
        bytes.push_back(fixtures::ReadBytes(sources.back()));
    }

    Outcome run = cli.Run({"--game-folder", cli.game, sources[0], sources[1], sources[2], sources[3]});
    EXPECT_EQ(run.status, 1);
    // Copies are numbered from zero, so the third source is HVRFileG00002.mp3.
    EXPECT_EQ(run.err, "harvola-build: Disk full while accessing " + cli.music + "/HVRFileG00002.mp3.\n");
    EXPECT_EQ(run.out.find("Finished"), std::string::npos);
    // Nothing of the failed build stands: no playlist stood before, and no
    // copy, playlist or temporary file stands now.
    EXPECT_EQ(NamesIn(cli.music), std::set<std::string>{});
    // Compared inside EXPECT_TRUE so that a failure prints the path and not the binary contents.
    for (size_t i = 0; i < sources.size(); ++i) EXPECT_TRUE(fixtures::ReadBytes(sources[i]) == bytes[i]) << sources[i];
}

TEST(FaultCli, AReadOnlyMusicFolderExitsOneAndKeepsWhatIsThere) {
    Cli cli;
    ReadOnlyFolder folder(cli.music);
    if (!folder.Ready()) GTEST_SKIP() << folder.Why();
    const std::string oldPlaylist = "#EXTM3U\r\n#EXTINF:1,old\r\nHVRFileG00000.mp3\r\n";
    fixtures::WriteBytes(cli.music + "/HVRFileG00000.mp3", "old copy");
    fixtures::WriteBytes(cli.music + "/inflight.m3u", oldPlaylist);
    // The old copy and playlist have to be written before this, as the folder refuses new files
    // once locked.
    ASSERT_TRUE(folder.Lock()) << std::strerror(errno);
    std::string a = fixtures::EncodeMp3(cli.dir, "a.mp3", 1.0, {"-b", "128"});

    Outcome run = cli.Run({"--game-folder", cli.game, a});
    EXPECT_EQ(run.status, 1);
    const std::string failure =
        "Cannot create the playlist " + cli.music + "/inflight.m3u: " + folder.Refusal();
    EXPECT_EQ(run.err, "harvola-build: " + failure + "\n");
    EXPECT_EQ(SplitLines(run.out).back(), failure);
    // The run must give up at the playlist, before it reports any copy; otherwise old copies could
    // be replaced while the old playlist still names them.
    EXPECT_EQ(run.out.find("Copy "), std::string::npos);
    EXPECT_EQ(fixtures::ReadBytes(cli.music + "/HVRFileG00000.mp3"), "old copy");
    EXPECT_EQ(fixtures::ReadBytes(cli.music + "/inflight.m3u"), oldPlaylist);
    EXPECT_FALSE(fixtures::ReadBytes(a).empty());
}

TEST(FaultCli, AMusicFolderThatIsAFileExitsOneAndTheFileStaysAsItWas) {
    Cli cli;
    // Only the parents are made, which leaves the music folder's own path free for a plain file.
    fs::create_directories(cli.game + "/res/Sound");
    fixtures::WriteBytes(cli.music, "not a folder");
    std::string a = fixtures::EncodeMp3(cli.dir, "a.mp3", 1.0, {"-b", "128"});

    Outcome run = cli.Run({"--game-folder", cli.game, a});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "harvola-build: Cannot open the music folder " + cli.music + ": " + std::strerror(ENOTDIR) + "\n");
    EXPECT_EQ(fixtures::ReadBytes(cli.music), "not a folder");
    // Nothing may appear beside the file either, such as a renamed original or a temporary file.
    EXPECT_EQ(NamesIn(cli.game + "/res/Sound"), std::set<std::string>{"Music"});

    // Only the effect on the file matters here; the exit status of this reset is left open.
    cli.Run({"--game-folder", cli.game, "--reset"});
    EXPECT_EQ(fixtures::ReadBytes(cli.music), "not a folder");
}

TEST(FaultCli, AnUnreadableSourceIsLeftOutWithALineNamingItAndTheRestIsBuilt) {
    Cli cli;
    std::string a = fixtures::EncodeMp3(cli.dir, "a.mp3", 1.0, {"-b", "128"});
    std::string b = fixtures::EncodeMp3(cli.dir, "b.mp3", 1.0, {"-b", "128"});
    std::string c = fixtures::EncodeMp3(cli.dir, "c.mp3", 1.0, {"-b", "128"});
    const std::string bBytes = fixtures::ReadBytes(b);
    cli.GiveGameToNobody();
    // The mode has to be read before the next line clears it, since it is needed again to read the
    // file at the end.
    ModeGuard restore{b, fs::status(b).permissions()};
    fs::permissions(b, fs::perms::none);

    // Root may read a file whatever its mode, so the cleared permissions only count for an
    // unprivileged process.
    Outcome run = cli.Run({"--game-folder", cli.game, a, b, c}, {.unprivileged = true});
    ASSERT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "harvola-build: 1 track could not be read or copied and is left out of the playlist.\n");
    std::vector<std::string> aboutB;
    for (const auto& line : SplitLines(run.out)) {
        if (line.rfind("File: b.mp3 ", 0) == 0) aboutB.push_back(line);
    }
    // Exactly one line may speak of b.mp3; the assertion also guards the aboutB[0] below.
    ASSERT_EQ(aboutB.size(), 1u) << run.out;
    EXPECT_TRUE(aboutB[0].ends_with(", ignoring.") || aboutB[0].ends_with(", leaving it out.")) << aboutB[0];
    // A copy's number follows the source's place among the arguments, not its place in the
    // playlist: c stays 00002 and 00001 is left unused.
    EXPECT_EQ(fixtures::ReadBytes(cli.music + "/inflight.m3u"),
              "#EXTM3U\r\n#EXTINF:1,a\r\nHVRFileG00000.mp3\r\n#EXTINF:1,c\r\nHVRFileG00002.mp3\r\n");
    EXPECT_EQ(NamesIn(cli.music), (std::set<std::string>{"HVRFileG00000.mp3", "HVRFileG00002.mp3", "inflight.m3u"}));
    fs::permissions(b, restore.mode);
    EXPECT_TRUE(fixtures::ReadBytes(b) == bBytes);
}

TEST(FaultCli, ALogThatCannotBeOpenedIsReportedOnceAndTheBuildFinishes) {
    Cli cli;
    std::string a = fixtures::EncodeMp3(cli.dir, "a.mp3", 1.0, {"-b", "128"});
    std::string b = fixtures::EncodeMp3(cli.dir, "b.mp3", 1.0, {"-b", "128"});
    cli.GiveGameToNobody();
    // The same build without a log, run as the same user, supplies the output the logged run is
    // measured against.
    Outcome unsaved = cli.Run({"--game-folder", cli.game, a, b}, {.unprivileged = true});
    ASSERT_EQ(unsaved.status, 0) << unsaved.err;

    ModeGuard restore{cli.work, fs::status(cli.work).permissions()};
    // Mode 0555: the folder can still be entered and listed, but hvq.log cannot be created in it,
    // which gives EACCES.
    fs::permissions(cli.work, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    Outcome run = cli.Run({"--game-folder", cli.game, "--save-log", a, b}, {.unprivileged = true});
    EXPECT_EQ(run.status, 0) << run.err;
    ExpectLogOnlyShown(unsaved, run, cli.work + "/hvq.log", EACCES);
    EXPECT_FALSE(fs::exists(cli.work + "/hvq.log"));
    EXPECT_EQ(NamesIn(cli.music), (std::set<std::string>{"HVRFileG00000.mp3", "HVRFileG00001.mp3", "inflight.m3u"}));
}

TEST(FaultCli, ALogWriteThatFailsIsSaidOnceAndTheBuildGoesOn) {
    Cli cli;
    // Tracks small enough to be copied under the file-size limit below.
    std::string a = fixtures::EncodeMp3(cli.dir, "a.mp3", 0.3, {"-b", "128"});
    std::string b = fixtures::EncodeMp3(cli.dir, "b.mp3", 0.2, {"-b", "128"});
    Outcome unsaved = cli.Run({"--game-folder", cli.game, a, b});
    ASSERT_EQ(unsaved.status, 0) << unsaved.err;
    const std::string playlist = fixtures::ReadBytes(cli.music + "/inflight.m3u");
    // A log already past the file-size limit: no line can be added.
    const std::string log = std::string(16384, 'l');
    fixtures::WriteBytes(cli.work + "/hvq.log", log);

    // The copies take roughly 4.8 KB and 3.2 KB and stay below 8192 bytes, while the log already
    // holds 16384. A write past the limit also raises SIGXFSZ, which by default ends a process, so
    // status 0 shows that the run survived it.
    Outcome run = cli.Run({"--game-folder", cli.game, "--save-log", a, b}, {.fileSizeLimit = 8192});
    EXPECT_EQ(run.status, 0) << run.err;
    ExpectLogOnlyShown(unsaved, run, cli.work + "/hvq.log", EFBIG);
    // Equal contents show that the old log was neither cut short nor added to.
    EXPECT_EQ(fixtures::ReadBytes(cli.work + "/hvq.log"), log);
    EXPECT_EQ(fixtures::ReadBytes(cli.music + "/inflight.m3u"), playlist);
    EXPECT_EQ(fixtures::ReadBytes(cli.music + "/HVRFileG00000.mp3"), fixtures::ReadBytes(a));
    EXPECT_EQ(fixtures::ReadBytes(cli.music + "/HVRFileG00001.mp3"), fixtures::ReadBytes(b));
}

TEST(FaultCli, ResetRemovesLinksButNothingTheyLeadTo) {
    Cli cli;
    fs::create_directories(cli.music + "/sub");
    fs::create_directories(cli.dir.Join("outside/nested"));
    fixtures::WriteBytes(cli.dir.Join("outside/nested/keep.mp3"), "keep");
    fixtures::WriteBytes(cli.dir.Join("song.mp3"), "a player's song");
    fixtures::WriteBytes(cli.game + "/ZAQ.exe", "the game");
    fs::create_directory_symlink(cli.dir.Join("outside"), cli.music + "/to-folder");
    fs::create_symlink(cli.dir.Join("song.mp3"), cli.music + "/HVRFileG00000.mp3");
    // An existence check that follows links reports this one as absent, so a reset relying on it
    // would leave the link behind.
    fs::create_symlink(cli.dir.Join("nothing-here"), cli.music + "/dangling.mp3");
    // Resolved from sub, the four steps pass Music, Sound and res and end at the game folder.
    // Following the link would reach ZAQ.exe and lead back into the music folder itself.
    fs::create_directory_symlink("../../../..", cli.music + "/sub/to-top");
    fixtures::WriteBytes(cli.music + "/inflight.m3u", "#EXTM3U\r\n");
    // Taken once everything is in place. The music folder is left out because the reset is meant
    // to change it; the later snapshot must leave out the same paths to be comparable.
    const auto outside = Snapshot(cli.dir.Path(), {cli.music, cli.out});

    Outcome reset = cli.Run({"--game-folder", cli.game, "--reset"});
    EXPECT_EQ(reset.status, 0) << reset.err;
    EXPECT_EQ(reset.out, "The ZAQ default playlist is restored.\n");
    // The folder itself stays; only its contents go, the real folder sub included.
    EXPECT_TRUE(fs::is_directory(cli.music));
    EXPECT_TRUE(fs::is_empty(cli.music));
    EXPECT_EQ(Snapshot(cli.dir.Path(), {cli.music, cli.out}), outside);
}
