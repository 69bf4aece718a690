// harvola-build stopped at random moments by real signals over a music folder
// that already holds a good build: after each stop the game must still find
// a whole playlist listing whole copies, each entry playing the track its
// title names; SIGINT and SIGTERM must clean up and say so, and the next run
// must clear what SIGKILL left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CliHarness.h"
#include "ReferenceBuild.h"
#include "RunningCli.h"
#include "support/Fixtures.h"
#include "support/FolderContents.h"
#include "support/PlaylistInvariant.h"
#include "support/TaggedLibrary.h"
#include "support/WholePlaylist.h"

namespace fs = std::filesystem;
using fixtures::Cli;
using fixtures::PathsOf;
using fixtures::PlaylistReading;
using Outcome = fixtures::ProcessOutcome;

namespace {

const char* SignalName(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        default: return "SIGKILL";
    }
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What shows a writer at work in the music folder: its temporary files (by
// name and inode, as leftovers may bear the same names) and the playlist.
std::set<std::string> WritingSigns(const std::string& music) {
    std::set<std::string> signs;
    struct stat facts {};
    for (const std::string& name : fixtures::PartFilesIn(music)) {
        if (::lstat((music + "/" + name).c_str(), &facts) == 0) signs.insert(name + "@" + std::to_string(facts.st_ino));
    }
    if (::lstat((music + "/inflight.m3u").c_str(), &facts) == 0) {
        signs.insert("playlist@" + std::to_string(facts.st_ino) + "/" + std::to_string(facts.st_mtim.tv_nsec) + "/" +
                     std::to_string(facts.st_size));
    }
    return signs;
}

// Returns once run changes what the folder shows (so it is past its
// start-up, where no handler can answer a signal yet) or has ended.
void WaitUntilWriting(fixtures::RunningProgram& run, const std::string& music, const std::set<std::string>& before) {
    const auto start = std::chrono::steady_clock::now();
    while (run.Running() && WritingSigns(music) == before && SecondsSince(start) < 10) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

struct RunTimes {
    double run = 1e9;      // a whole build of the library
    double startup = 1e9;  // the program's start-up, before any handler can be in place
};

// The shortest of a few builds of paths over what cli's music folder holds
// (the same library each time) and of a few runs of --help.
RunTimes TimeRuns(Cli& cli, const std::vector<std::string>& paths) {
    RunTimes times;
    for (int i = 0; i < 3; ++i) {
        auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(cli.Run(fixtures::BuildArgs(cli, paths)).status, 0);
        times.run = std::min(times.run, SecondsSince(started));
        started = std::chrono::steady_clock::now();
        cli.Run({"--help"});
        times.startup = std::min(times.startup, SecondsSince(started));
    }
    return times;
}

// A build of paths stopped by signal wait seconds after it began writing;
// how it ended, or nullopt when it went on for 20 s after the signal.
std::optional<Outcome> StoppedBuild(Cli& cli, const std::vector<std::string>& paths, int signal, double wait) {
    const std::set<std::string> before = WritingSigns(cli.music);
    auto run = fixtures::StartCli(cli, fixtures::BuildArgs(cli, paths), "round");
    EXPECT_TRUE(run->Started());
    WaitUntilWriting(*run, cli.music, before);
    std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    run->Signal(signal);
    return run->WaitFor(20.0);
}

}  // namespace

TEST(CrashSafety, EveryStopLeavesAWholePlaylistOfWholeCopies) {
    Cli cli;
    // Many small tracks (2 s, 32 KB): runs long enough beside the program's
    // start-up that most stops land while copies and the playlist are being
    // written. Eight encoder runs
    // per library, each a different length, so no copy of A matches B's track.
    const auto a = fixtures::MakeTaggedLibrary(cli.dir, "A", 200, 2.0, 8);
    const auto b = fixtures::MakeTaggedLibrary(cli.dir, "B", 120, 2.025, 8);
    const fixtures::AcceptedAudio accepted = fixtures::GameplayCopiesOf({a, b});
    const fixtures::AcceptedAudio onlyA = fixtures::GameplayCopiesOf({a});

    // The good build every stopped run starts over; later builds of A time a
    // run, --help the start-up before any handler can be in place.
    Outcome good = cli.Run(fixtures::BuildArgs(cli, PathsOf(a)));
    ASSERT_EQ(good.status, 0) << good.err;
    fixtures::ExpectWholePlaylist(cli.music, "inflight.m3u", onlyA);
    const RunTimes times = TimeRuns(cli, PathsOf(a));
    const double runSeconds = times.run, startupSeconds = times.startup;

    const unsigned seed = std::random_device{}();
    std::printf("seed %u, one build %.3f s, start-up %.3f s\n", seed, runSeconds, startupSeconds);
    std::mt19937 random(seed);
    // Counted from the first sign of writing, spread over the rest of a run.
    std::uniform_real_distribution<double> delay(0.0, std::max(0.9 * (runSeconds - startupSeconds), 0.02));
    const int signals[] = {SIGINT, SIGTERM, SIGKILL};
    std::uniform_int_distribution<int> pick(0, 2);

    int interrupted = 0;
    // 32 rounds, and more (up to 96) while fewer than 8 stops came in time: a
    // fast build on a busy machine often ends before its signal.
    int round = 0;
    for (; round < 96 && (round < 32 || interrupted < 8); ++round) {
        const auto& library = round % 2 == 0 ? b : a;
        const int signal = signals[pick(random)];
        const double wait = delay(random);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round) + ", " + SignalName(signal) +
                     " after " + std::to_string(wait) + " s");
        std::optional<Outcome> ended = StoppedBuild(cli, PathsOf(library), signal, wait);
        ASSERT_TRUE(ended) << "harvola-build did not end after " << SignalName(signal);

        PlaylistReading reading;
        ASSERT_TRUE(fixtures::WholePlaylist(cli.music, "inflight.m3u", accepted, &reading));
        // Ctrl+C and kill stop a build before anything visible changes, and
        // a build completes what a killed one left. Only SIGKILL, landing
        // while the copies are renamed into place, may leave no playlist
        // for a moment: the game then plays its own music.
        EXPECT_TRUE(reading.present || signal == SIGKILL) << "a stopped build took the previous playlist away";
        if (ended->status == 0) {
            // The run ended before the signal came.
            EXPECT_NE(ended->out.find("Finished\n"), std::string::npos);
            EXPECT_EQ(reading.names.size(), library.size());
            continue;
        }
        ++interrupted;
        if (signal == SIGKILL) {
            EXPECT_EQ(ended->status, 128 + SIGKILL);
            continue;
        }
        // Ending by the signal itself, re-raised after cleaning up, is fine;
        // the line on standard error shows the program saw it.
        EXPECT_TRUE(!ended->err.empty() && ended->err.back() == '\n')
            << "no line on standard error; status " << ended->status << ", last output: "
            << ended->out.substr(ended->out.size() - std::min<size_t>(ended->out.size(), 200));
        EXPECT_EQ(ended->out.find("Finished"), std::string::npos);
        EXPECT_EQ(fixtures::PartFilesIn(cli.music), std::set<std::string>{});
    }
    std::printf("%d of %d runs stopped before they finished\n", interrupted, round);
    EXPECT_GE(interrupted, 8) << "the stops came too late to test anything";

    Outcome last = cli.Run(fixtures::BuildArgs(cli, PathsOf(a)));
    ASSERT_EQ(last.status, 0) << last.err;
    PlaylistReading reading;
    EXPECT_TRUE(fixtures::WholePlaylist(cli.music, "inflight.m3u", onlyA, &reading));
    EXPECT_EQ(reading.names.size(), a.size());
    EXPECT_EQ(fixtures::PartFilesIn(cli.music), std::set<std::string>{});
}

TEST(CrashSafety, AnInterruptDuringTheFirstBuildLeavesNoPlaylistOrAWholeOne) {
    // Without an earlier build the folder may be left without a playlist, but
    // never with part of one.
    Cli cli;
    const auto a = fixtures::MakeTaggedLibrary(cli.dir, "A", 30, 4.0, 8);
    const fixtures::AcceptedAudio onlyA = fixtures::GameplayCopiesOf({a});
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(SignalName(signal));
        fs::remove_all(cli.game + "/res");
        auto run = fixtures::StartCli(cli, fixtures::BuildArgs(cli, PathsOf(a)), "first");
        // Stopped once anything is being written there.
        const auto start = std::chrono::steady_clock::now();
        while (run->Running() && fixtures::PartFilesIn(cli.music).empty() && !fs::exists(cli.music + "/inflight.m3u") &&
               SecondsSince(start) < 10) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        run->Signal(signal);
        std::optional<Outcome> ended = run->WaitFor(20.0);
        ASSERT_TRUE(ended);
        EXPECT_TRUE(fixtures::WholePlaylist(cli.music, "inflight.m3u", onlyA));
        if (ended->status != 0) {
            EXPECT_FALSE(ended->err.empty()) << "no line on standard error";
        }
        if (fs::exists(cli.music)) {
            EXPECT_EQ(fixtures::PartFilesIn(cli.music), std::set<std::string>{});
        }
    }
}

TEST(CrashSafety, AfterEveryStopEachEntryPlaysTheTrackItsTitleNames) {
    // A copy of the stopped build must never be heard under a title of the
    // build before it. Every track has its own audio and title; B has more
    // tracks than A, so their copies share names only in part.
    Cli cli;
    const auto [a, b, expected, onlyB] = fixtures::BuildReferences(cli, 30, 0.3, 45, 0.5);
    ASSERT_EQ(expected.size(), a.size() + b.size());

    // Timing builds of B leave the good build the first stopped run of A starts over.
    const RunTimes times = TimeRuns(cli, PathsOf(b));
    ASSERT_TRUE(fixtures::EveryEntryPlaysItsTitle(cli.music, expected));
    constexpr unsigned kSeed = 1187;  // fixed, so a failure can be replayed
    std::printf("seed %u, one build %.3f s, start-up %.3f s\n", kSeed, times.run, times.startup);
    std::mt19937 random(kSeed);
    std::uniform_real_distribution<double> delay(0.0, std::max(0.9 * (times.run - times.startup), 0.02));
    const int signals[] = {SIGINT, SIGTERM, SIGKILL};
    std::uniform_int_distribution<int> pick(0, 2);

    int interrupted = 0;
    for (int round = 0; round < 12; ++round) {
        const auto& library = round % 2 == 0 ? a : b;
        const int signal = signals[pick(random)];
        const double wait = delay(random);
        SCOPED_TRACE("seed " + std::to_string(kSeed) + ", round " + std::to_string(round) + ", " +
                     SignalName(signal) + " after " + std::to_string(wait) + " s");
        std::optional<Outcome> ended = StoppedBuild(cli, PathsOf(library), signal, wait);
        ASSERT_TRUE(ended) << "harvola-build did not end after " << SignalName(signal);
        if (ended->status != 0) ++interrupted;
        EXPECT_TRUE(fixtures::EveryEntryPlaysItsTitle(cli.music, expected));
    }
    std::printf("%d of 12 runs stopped before they finished\n", interrupted);
}
