// harvola-build cut off by a power failure. The game folder lies on an ext4
// image mounted through a loop device; at random moments the build is frozen
// and the image file copied as the disk holds it then, with nothing flushed
// first, and once more right after the build ends. Each copy, brought back
// by e2fsck as the next boot would, must show only playlists whose every
// entry plays the track its title names.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CliHarness.h"
#include "ReferenceBuild.h"
#include "RunningCli.h"
#include "support/DiskImage.h"
#include "support/LoopDevice.h"
#include "support/PlaylistInvariant.h"
#include "support/TaggedLibrary.h"
#include "support/WholePlaylist.h"

using fixtures::Cli;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint64_t kDiskBytes = 64ull << 20;
constexpr unsigned kSeed = 20240611;  // fixed, so a failure can be replayed
constexpr int kStops = 12;  // at most; a build that ends sooner gets fewer

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Whatever the file systems on the disk hold in memory is written to it now.
void FlushDisk(const std::string& folderOnIt) {
    const int fd = ::open(folderOnIt.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << folderOnIt;
    EXPECT_EQ(::syncfs(fd), 0);
    ::close(fd);
}

struct Snapshot {
    std::string image;
    std::string when;
    bool midBuild = false;  // a temporary file was in the music folder at the time
};

// Returns once run has a temporary file in music, or has ended.
void WaitForFirstTemporaryFile(fixtures::RunningProgram& run, const std::string& music) {
    while (run.Running() && fixtures::PartFilesIn(music).empty()) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

// Builds library over the disk mounted at cli.game; the seconds from its
// first temporary file to its end.
double WritingSeconds(Cli& cli, const std::vector<fixtures::TaggedTrack>& library) {
    auto run = fixtures::StartCli(cli, fixtures::BuildArgs(cli, fixtures::PathsOf(library)), "timed");
    WaitForFirstTemporaryFile(*run, cli.music);
    const auto started = Clock::now();
    const std::optional<fixtures::ProcessOutcome> ended = run->WaitFor(60.0);
    const double seconds = SecondsSince(started);
    EXPECT_TRUE(ended && ended->status == 0) << (ended ? ended->err : "the build did not end");
    return seconds;
}

// Runs a build of library over the disk mounted at cli.game, copying image
// while it is frozen after each of the pauses (seconds of running, the first
// counted from its first temporary file), and once more right after it ends.
// A stop lets the kernel write what the build left in memory, which speeds
// up the rest of the run: pauses between stops, not fixed moments, spread
// the stops over it.
std::vector<Snapshot> SnapshotsDuringBuild(Cli& cli, const std::string& image,
                                           const std::vector<fixtures::TaggedTrack>& library,
                                           const std::vector<double>& pauses) {
    std::vector<Snapshot> snapshots;
    auto next = [&](const std::string& when) {
        const bool midBuild = !fixtures::PartFilesIn(cli.music).empty();
        snapshots.push_back({cli.dir.Join("snapshot" + std::to_string(snapshots.size()) + ".img"), when, midBuild});
        EXPECT_TRUE(fixtures::CopyImage(image, snapshots.back().image));
    };
    auto run = fixtures::StartCli(cli, fixtures::BuildArgs(cli, fixtures::PathsOf(library)), "build");
    EXPECT_TRUE(run->Started());
    WaitForFirstTemporaryFile(*run, cli.music);
    double ran = 0;
    for (double pause : pauses) {
        std::this_thread::sleep_for(std::chrono::duration<double>(pause));
        ran += pause;
        if (!run->Freeze()) break;  // it has ended
        next("frozen after " + std::to_string(ran) + " s of writing");
        run->Thaw();
    }
    const std::optional<fixtures::ProcessOutcome> ended = run->WaitFor(60.0);
    next("right after the build ended");
    EXPECT_TRUE(ended && ended->status == 0) << (ended ? ended->err : "the build did not end");
    return snapshots;
}

// The music folder of snapshot, brought back as after a reboot, must hold
// only playlists whose every entry plays its title; entries, when given,
// gets the gameplay playlist's entries.
void ExpectEveryEntryPlaysItsTitle(Cli& cli, const Snapshot& snapshot, const fixtures::TitledAudio& expected,
                                   std::vector<fixtures::PlaylistEntry>* entries = nullptr) {
    SCOPED_TRACE("the disk " + snapshot.when);
    ASSERT_TRUE(fixtures::RecoverImage(snapshot.image));
    const std::string view = cli.dir.Join("view");
    fixtures::MountedImage mounted(snapshot.image, view, fixtures::DiskAccess::ReadOnly);
    ASSERT_TRUE(mounted.Mounted()) << mounted.Why();
    const std::string music = view + "/res/Sound/Music";
    EXPECT_TRUE(fixtures::EveryEntryPlaysItsTitle(music, expected));
    if (entries) {
        EXPECT_TRUE(fixtures::ReadPlaylistEntries(music + "/inflight.m3u", entries));
    }
}

}  // namespace

TEST(PowerCut, WhatTheDiskHoldsAtAnyMomentPlaysEachEntrysOwnTrack) {
    if (::geteuid() != 0) GTEST_SKIP() << "loop devices and mounts need root";
    for (const char* tool : {"mkfs.ext4", "e2fsck"}) {
        if (fixtures::FindTool(tool).empty()) GTEST_SKIP() << tool << " is not installed";
    }
    Cli cli;
    // Every track its own audio, so a copy holding another track's audio
    // shows; B has more tracks than A, so most of its copies get new names.
    const auto [a, b, expected, onlyB] = fixtures::BuildReferences(cli, 12, 0.3, 48, 0.4);
    ASSERT_EQ(expected.size(), a.size() + b.size());

    // The disk holds the game folder with a build of A in place, after a
    // build of B that times one there. The long commit interval keeps the
    // journal still while a frozen build's disk is copied, so every copy is
    // one instant's state.
    const std::string image = cli.dir.Join("disk.img");
    ASSERT_TRUE(fixtures::MakeExt4Image(image, kDiskBytes));
    fixtures::MountedImage disk(image, cli.game, fixtures::DiskAccess::ReadWrite, "commit=300");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    const double writingSeconds = WritingSeconds(cli, b);
    const fixtures::ProcessOutcome built = cli.Run(fixtures::BuildArgs(cli, fixtures::PathsOf(a)));
    ASSERT_EQ(built.status, 0) << built.err;
    FlushDisk(cli.game);

    std::mt19937 random(kSeed);
    std::uniform_real_distribution<double> pause(0.0, 2 * writingSeconds / kStops);
    std::vector<double> pauses(kStops);
    for (double& p : pauses) p = pause(random);
    const std::vector<Snapshot> snapshots = SnapshotsDuringBuild(cli, image, b, pauses);
    const auto midBuild = std::count_if(snapshots.begin(), snapshots.end(), [](const Snapshot& s) { return s.midBuild; });
    std::printf("seed %u: %zu snapshots while a build wrote for %.3f s (%d caught it writing), one after it\n",
                kSeed, snapshots.size() - 1, writingSeconds, static_cast<int>(midBuild));

    for (size_t i = 0; i + 1 < snapshots.size(); ++i) ExpectEveryEntryPlaysItsTitle(cli, snapshots[i], expected);
    // The build said "Finished": the disk must hold the whole new playlist.
    std::vector<fixtures::PlaylistEntry> entries;
    ExpectEveryEntryPlaysItsTitle(cli, snapshots.back(), expected, &entries);
    EXPECT_EQ(entries.size(), b.size());
    for (const auto& entry : entries) EXPECT_EQ(onlyB.count(entry.title), 1u) << entry.title << " is no track of B";
}
