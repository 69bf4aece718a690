// Reset empties the music folder and nothing else: it refuses to go through
// a linked res, Sound or Music, removes links as links, leaves mounts alone,
// and says the default playlist is back only when the folder is empty.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CliHarness.h"
#include "support/BindMount.h"
#include "support/Fixtures.h"
#include "support/FolderContents.h"
#include "support/NeedsRoot.h"
#include "support/Privileges.h"
#include "support/TmpfsMount.h"

namespace fs = std::filesystem;
using fixtures::Cli;
using Outcome = fixtures::ProcessOutcome;

namespace {

// Keep this in step with what the program prints: the tests here only check that it is absent, so
// a stale wording would still pass.
const std::string kRestored = "The ZAQ default playlist is restored.";

// A folder elsewhere with files and a sub-folder, which no reset may empty.
void FillTarget(const std::string& folder) {
    // Creates folder itself and any missing parents too, so the writes below need no folder made
    // beforehand.
    fs::create_directories(folder + "/sub/deeper");
    // The playlist names the copy written next, so the folder looks like the music folder of a
    // finished build.
    fixtures::WriteBytes(folder + "/inflight.m3u", "#EXTM3U\r\n#EXTINF:1,kept\r\nHVRFileG00000.mp3\r\n");
    fixtures::WriteBytes(folder + "/HVRFileG00000.mp3", "a copy");
    fixtures::WriteBytes(folder + "/holiday.jpg", "a player's photo");
    fixtures::WriteBytes(folder + "/sub/deeper/notes.txt", "notes");
}

}  // namespace

TEST(ResetSafety, ALinkedResSoundOrMusicIsRefusedNamingTheLinkAndNothingIsDeleted) {
    // Table: which step of res/Sound/Music is a link, and where the music
    // folder then lies inside the link's target.
    struct Case {
        const char* linked;
        const char* musicInTarget;
    };
    // For "res/Sound", elsewhere/Music is filled and game/res/Sound points to elsewhere, so
    // game/res/Sound/Music resolves to the filled folder. In each case the usual path leads to
    // real files that a reset following the link would delete.
    for (const Case& c : {Case{"res/Sound/Music", ""}, Case{"res/Sound", "/Music"}, Case{"res", "/Sound/Music"}}) {
        SCOPED_TRACE(c.linked);
        Cli cli;
        const std::string target = cli.dir.Join("elsewhere");
        FillTarget(target + c.musicInTarget);
        const std::string link = cli.game + "/" + c.linked;
        // Only the parents are made: the link's own name must still be free, or creating the link
        // throws.
        fs::create_directories(fs::path(link).parent_path());
        fs::create_directory_symlink(target, link);
        // Taken over all of cli.dir and not just the game folder, because the link's target lies
        // beside the game folder and a deletion there must show as well.
        const auto before = fixtures::Snapshot(cli.dir.Path(), {cli.out});

        Outcome reset = cli.Run({"--game-folder", cli.game, "--reset"});
        EXPECT_NE(reset.status, 0);
        EXPECT_NE(reset.err.find(link), std::string::npos) << "the message does not name " << link << ": " << reset.err;
        EXPECT_EQ(reset.out.find(kRestored), std::string::npos);
        EXPECT_EQ(fixtures::Snapshot(cli.dir.Path(), {cli.out}), before);
    }
}

TEST(ResetSafety, AMountInsideTheMusicFolderIsLeftAloneAndReported) {
    SKIP_UNLESS_ROOT("bind and tmpfs mounts");
    // Table: what is mounted at Music/mounted.
    for (const bool bindMount : {true, false}) {
        SCOPED_TRACE(bindMount ? "bind mount" : "tmpfs");
        Cli cli;
        const std::string mounted = cli.music + "/mounted";
        const std::string source = cli.dir.Join("source");
        fs::create_directories(source);
        // One of the two is set in each round. Both are declared after cli and so destroyed before
        // it, while the folder that holds the mount point still exists.
        std::unique_ptr<fixtures::BindMount> bind;
        std::unique_ptr<fixtures::TmpfsMount> tmpfs;
        if (bindMount) {
            bind = std::make_unique<fixtures::BindMount>(source, mounted);
            // A skip returns from the whole test, so when the bind mount is refused the tmpfs
            // round does not run either.
            if (!bind->Mounted()) GTEST_SKIP() << bind->Why();
        } else {
            tmpfs = std::make_unique<fixtures::TmpfsMount>(mounted, "size=1m");
            if (!tmpfs->Mounted()) GTEST_SKIP() << tmpfs->Why();
        }
        // Filled only once the mount is in place: files written earlier would lie hidden beneath
        // it. With the bind mount they land in source.
        FillTarget(mounted);
        fixtures::WriteBytes(cli.music + "/inflight.m3u", "#EXTM3U\r\n");
        fixtures::WriteBytes(cli.music + "/HVRFileG00001.mp3", "a copy");
        const auto inside = fixtures::Snapshot(mounted);

        Outcome reset = cli.Run({"--game-folder", cli.game, "--reset"});
        EXPECT_NE(reset.status, 0);
        // Both streams are searched together, so the test does not fix which of them carries the
        // report.
        EXPECT_NE((reset.out + reset.err).find(mounted), std::string::npos)
            << "the mount is not reported: " << reset.out << reset.err;
        EXPECT_EQ(reset.out.find(kRestored), std::string::npos);
        EXPECT_EQ(fixtures::Snapshot(mounted), inside) << "the reset reached into the mount";
        EXPECT_EQ(fixtures::NamesIn(cli.music), std::set<std::string>{"mounted"}) << "the rest goes";
    }
}

TEST(ResetSafety, WhatCannotBeDeletedIsReportedAndNothingIsClaimed) {
    Cli cli;
    FillTarget(cli.music);
    cli.GiveGameToNobody();
    // Every folder from Music down refuses changes.
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    // Declared after cli, so the guards are destroyed first, before the temporary folder is
    // cleaned up.
    std::deque<fixtures::ModeGuard> restore;  // guards that never move
    for (const std::string& folder : {cli.music, cli.music + "/sub", cli.music + "/sub/deeper"}) {
        // The guard must be given the old mode before the next line changes it. Music is locked
        // first but keeps its execute bits, so the sub-folders can still be reached.
        restore.emplace_back(folder, fs::status(folder).permissions());
        fs::permissions(folder, readOnly);
    }
    const auto before = fixtures::Snapshot(cli.music);

    // Run unprivileged because root is not held back by permission bits and would delete
    // everything.
    Outcome reset = cli.Run({"--game-folder", cli.game, "--reset"}, {.unprivileged = true});
    EXPECT_NE(reset.status, 0);
    EXPECT_NE((reset.out + reset.err).find(cli.music), std::string::npos)
        << "what stays is not reported: " << reset.out << reset.err;
    EXPECT_EQ(reset.out.find(kRestored), std::string::npos);
    // Music itself is locked here, so even the playlist stays, unlike in the next test, where only
    // a sub-folder is.
    EXPECT_EQ(fixtures::Snapshot(cli.music), before);
}

TEST(ResetSafety, ThePlaylistsGoEvenWhenOtherFilesStay) {
    // A sub-folder the reset may not empty must not keep the playlists alive:
    // the game then plays its own music.
    Cli cli;
    fs::create_directories(cli.music);
    fixtures::WriteBytes(cli.music + "/inflight.m3u", "#EXTM3U\r\n#EXTINF:1,a\r\nHVRFileG00000.mp3\r\n");
    fixtures::WriteBytes(cli.music + "/login.m3u", "#EXTM3U\r\n");
    fixtures::WriteBytes(cli.music + "/HVRFileG00000.mp3", "a copy");
    fs::create_directories(cli.music + "/locked");
    fixtures::WriteBytes(cli.music + "/locked/stays.txt", "stays");
    cli.GiveGameToNobody();
    fixtures::ModeGuard restore{cli.music + "/locked", fs::status(cli.music + "/locked").permissions()};
    // Only this sub-folder loses its write bit. stays.txt cannot be deleted, so locked never
    // becomes empty and cannot be removed, while the entries directly in Music still can.
    fs::permissions(cli.music + "/locked", fs::perms::owner_read | fs::perms::owner_exec);

    Outcome reset = cli.Run({"--game-folder", cli.game, "--reset"}, {.unprivileged = true});
    EXPECT_NE(reset.status, 0);
    EXPECT_NE((reset.out + reset.err).find("locked"), std::string::npos) << reset.out << reset.err;
    EXPECT_EQ(reset.out.find(kRestored), std::string::npos);
    EXPECT_FALSE(fs::exists(cli.music + "/inflight.m3u"));
    EXPECT_FALSE(fs::exists(cli.music + "/login.m3u"));
    EXPECT_TRUE(fs::exists(cli.music + "/locked/stays.txt"));
}
