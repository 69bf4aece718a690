// One writer per music folder: a build or reset started while another
// harvola-build writes the folder is refused at once, and builds started
// together never mix their work.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CliHarness.h"
#include "HeldMusicFolder.h"
#include "RunningCli.h"
#include "support/Fixtures.h"
#include "support/FolderContents.h"
#include "support/TaggedLibrary.h"
#include "support/WholePlaylist.h"

namespace fs = std::filesystem;
using fixtures::Cli;
using fixtures::PathsOf;
using fixtures::PlaylistReading;
using Outcome = fixtures::ProcessOutcome;

// In each case a new first build is held in the middle of its writing while the second writer runs
// to its end. The folder has to stand still from the snapshot to the comparison, so the first
// build is released only after both.
TEST(WriterLock, ASecondWriterWhileABuildRunsIsRefusedAtOnceAndChangesNothing) {
    Cli cli;
    const auto big = fixtures::BigLibrary(cli.dir, 60);
    const std::string small = fixtures::EncodeMp3(cli.dir, "small.mp3", 1.0, {"-b", "128"});
    // Table: what the second writer tries.
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const std::vector<Case> cases = {
        {"build", {"--game-folder", cli.game, small}},
        {"build of the other type", {"--game-folder", cli.game, "--type", "login", small}},
        {"reset", {"--game-folder", cli.game, "--reset"}},
    };
    for (const Case& second : cases) {
        SCOPED_TRACE(second.name);
        fixtures::HeldMusicFolder holder(cli, big);
        // Asserted because the rest of the case means nothing without a live first build: a second
        // writer that found the folder free would rightly succeed.
        ASSERT_TRUE(holder.Held()) << "the first build was not seen writing";
        const auto before = fixtures::Snapshot(cli.music);

        auto run = fixtures::StartCli(cli, second.args, "second");
        // The first build is released further down, so a second writer queued behind it could not
        // get its turn. An empty result after 15 seconds shows such waiting.
        std::optional<Outcome> refused = run->WaitFor(15.0);
        ASSERT_TRUE(refused) << "the second writer waits for the first instead of being refused";
        EXPECT_NE(refused->status, 0);
        // rfind from position 0 matches at the very start or not at all. The prefix is 15
        // characters long, so a bare prefix with a line end, 16 in all, fails the size check: a
        // reason has to follow.
        EXPECT_TRUE(refused->err.rfind("harvola-build: ", 0) == 0 && refused->err.size() > 16) << refused->err;
        EXPECT_EQ(refused->out.find("Finished"), std::string::npos);
        EXPECT_EQ(refused->out.find("is restored"), std::string::npos);
        EXPECT_EQ(fixtures::Snapshot(cli.music), before) << "the refused writer touched the folder";

        Outcome first = holder.Release();
        EXPECT_EQ(first.status, 0) << first.err;
        EXPECT_NE(first.out.find("Finished\n"), std::string::npos);
        EXPECT_EQ(fixtures::PartFilesIn(cli.music), std::set<std::string>{});
    }
}

// The race is left open. One build may be refused, or both may finish one after the other, so the
// test accepts either course and judges the folder left at the end.
TEST(WriterLock, TwoBuildsStartedTogetherNeverMixTheirWork) {
    Cli cli;
    // The two libraries need different sizes, since the length of the playlist later tells whose
    // work it is.
    const auto a = fixtures::MakeTaggedLibrary(cli.dir, "A", 30, 4.0, 8);
    const auto b = fixtures::MakeTaggedLibrary(cli.dir, "B", 20, 4.025, 8);
    const fixtures::AcceptedAudio accepted = fixtures::GameplayCopiesOf({a, b});
    // The rounds share one folder, so from the second on both builds start over what the round
    // before left.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto first = fixtures::StartCli(cli, fixtures::BuildArgs(cli, PathsOf(a)), "first");
        auto second = fixtures::StartCli(cli, fixtures::BuildArgs(cli, PathsOf(b)), "second");
        std::optional<Outcome> ends[2] = {first->WaitFor(30.0), second->WaitFor(30.0)};
        ASSERT_TRUE(ends[0] && ends[1]);
        int finished = 0;
        for (const auto& end : ends) {
            if (end->status == 0) {
                ++finished;
                EXPECT_NE(end->out.find("Finished\n"), std::string::npos);
            } else {
                EXPECT_TRUE(end->err.rfind("harvola-build: ", 0) == 0) << end->err;
                EXPECT_EQ(end->out.find("Finished"), std::string::npos);
            }
        }
        EXPECT_GE(finished, 1) << ends[0]->err << ends[1]->err;

        // The playlist is the whole work of one build, not a blend of two.
        PlaylistReading reading;
        // This first reading accepts copies from either library, so a blend could pass it. It
        // serves to learn the names, from which the next check picks a single library.
        ASSERT_TRUE(fixtures::WholePlaylist(cli.music, "inflight.m3u", accepted, &reading));
        ASSERT_TRUE(reading.present);
        const auto& library = reading.names.size() == a.size() ? a : b;
        EXPECT_TRUE(fixtures::WholePlaylist(cli.music, "inflight.m3u", fixtures::GameplayCopiesOf({library})))
            << "the playlist lists copies of both libraries";
        EXPECT_TRUE(reading.names.size() == a.size() || reading.names.size() == b.size());
        EXPECT_EQ(fixtures::PartFilesIn(cli.music), std::set<std::string>{});
    }
}

// Three ends are accepted: no folder, an empty one, or one holding the build's whole playlist with
// its copies and nothing else. Either command may also be refused, as long as it says so.
TEST(WriterLock, ABuildAndAResetTogetherEndInAnEmptyFolderOrAWholePlaylist) {
    Cli cli;
    const auto a = fixtures::MakeTaggedLibrary(cli.dir, "A", 30, 4.0, 8);
    const fixtures::AcceptedAudio onlyA = fixtures::GameplayCopiesOf({a});
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto build = fixtures::StartCli(cli, fixtures::BuildArgs(cli, PathsOf(a)), "build");
        auto reset = fixtures::StartCli(cli, {"--game-folder", cli.game, "--reset"}, "reset");
        std::optional<Outcome> built = build->WaitFor(30.0), emptied = reset->WaitFor(30.0);
        ASSERT_TRUE(built && emptied);
        if (emptied->status == 0) {
            EXPECT_EQ(emptied->out, "The ZAQ default playlist is restored.\n");
        } else {
            EXPECT_TRUE(emptied->err.rfind("harvola-build: ", 0) == 0) << emptied->err;
            EXPECT_EQ(emptied->out.find("is restored"), std::string::npos);
        }
        if (built->status != 0) {
            EXPECT_TRUE(built->err.rfind("harvola-build: ", 0) == 0) << built->err;
        }

        if (!fs::exists(cli.music)) continue;  // the reset ran before the build made the folder
        EXPECT_EQ(fixtures::PartFilesIn(cli.music), std::set<std::string>{});
        if (fs::is_empty(cli.music)) continue;
        PlaylistReading reading;
        EXPECT_TRUE(fixtures::WholePlaylist(cli.music, "inflight.m3u", onlyA, &reading));
        EXPECT_TRUE(reading.present) << "copies without a playlist";
        EXPECT_EQ(reading.names.size(), a.size());
        std::set<std::string> listed(reading.names.begin(), reading.names.end());
        // The listed copies and the playlist itself must be all there is in the folder, so a stray
        // copy that the playlist does not name makes the sets differ.
        listed.insert("inflight.m3u");
        EXPECT_EQ(fixtures::NamesIn(cli.music), listed);
    }
}
