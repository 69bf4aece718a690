// harvola-build stopped by SIGHUP (the terminal it runs in closed) exactly
// as by SIGTERM, at several moments of a copy build and of a converting one:
// the previous playlist and its files stay byte for byte as they were, no
// temporary is left in the music folder or the cache, and the program says
// so and exits 130. A signal that comes as the program starts, before the
// build has touched anything, leaves the game folder as it was.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BuildTraces.h"
#include "CliHarness.h"
#include "OldAndNewLibraries.h"
#include "RunningCli.h"
#include "support/ConvertedTracks.h"
#include "support/FolderContents.h"
#include "support/TaggedLibrary.h"

namespace fs = std::filesystem;
using fixtures::Cli;
using Outcome = fixtures::ProcessOutcome;

namespace {

const std::string kStoppedLine = "Stopped before the end: the previous playlist and its files are left as they were.\n";

const char* SignalName(int signal) {
    switch (signal) {
        case SIGHUP: return "SIGHUP";
        case SIGINT: return "SIGINT";
        default: return "SIGTERM";
    }
}

struct StopMoment {
    int signal;
    double wait;  // seconds after the first temporary appeared
};

// SIGHUP at the moments SIGTERM, whose stop has always been clean, is
// tried at.
const StopMoment kMoments[] = {
    {SIGHUP, 0.0}, {SIGHUP, 0.05}, {SIGHUP, 0.2}, {SIGTERM, 0.0}, {SIGTERM, 0.2},
};

// Runs a build of args over the good build in cli's music folder, stopped
// at each moment; every stopped run must leave the game folder as it was.
void StopAtEachMoment(Cli& cli, const std::vector<std::string>& args) {
    auto before = fixtures::Snapshot(cli.game);
    int stopped = 0;
    for (const StopMoment& moment : kMoments) {
        SCOPED_TRACE(std::string(SignalName(moment.signal)) + " " + std::to_string(moment.wait) + " s in");
        fs::remove_all(cli.config + "/.cache");  // every run converts again
        auto run = fixtures::StartCli(cli, args, "stopped");
        ASSERT_TRUE(run->Started());
        ASSERT_TRUE(fixtures::WaitUntil(20, [&] { return !fixtures::TemporariesLeft(cli).empty() || !run->Running(); }));
        std::this_thread::sleep_for(std::chrono::duration<double>(moment.wait));
        run->Signal(moment.signal);
        std::optional<Outcome> ended = run->WaitFor(30);
        ASSERT_TRUE(ended) << "no end after the signal";
        EXPECT_EQ(fixtures::TemporariesLeft(cli), std::set<std::string>{});
        if (ended->status == 0) {  // it finished before the signal came: the next run starts over it
            EXPECT_TRUE(ended->out.ends_with("Finished\n"));
            before = fixtures::Snapshot(cli.game);
            continue;
        }
        ++stopped;
        EXPECT_EQ(ended->status, 130) << ended->err;
        EXPECT_TRUE(ended->out.ends_with(kStoppedLine)) << ended->out.substr(ended->out.size() - 300);
        EXPECT_EQ(ended->err, "harvola-build: " + kStoppedLine);
        EXPECT_EQ(fixtures::ChangedPaths(before, fixtures::Snapshot(cli.game)), std::set<std::string>{})
            << "the previous playlist or its files changed";
    }
    EXPECT_GE(stopped, 3) << "the builds ended before the signals could test anything";
}

std::vector<std::string> Args(const Cli& cli, const std::vector<std::string>& extra, const std::string& library) {
    std::vector<std::string> args = {"--game-folder", cli.game};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(library);
    return args;
}

// Whether /proc says the program holds signal back or has a handler for it:
// either way the signal no longer ends it.
bool HoldsOrCatches(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    unsigned long long taken = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("SigBlk:") || line.starts_with("SigCgt:")) {
            taken |= std::stoull(line.substr(7), nullptr, 16);
        }
    }
    return (taken >> (signal - 1)) & 1;
}

}  // namespace

TEST(SignalCli, SighupStopsACopyBuildAsSigtermDoesAtEveryMoment) {
    Cli cli;
    const auto a = fixtures::MakeTaggedLibrary(cli.dir, "A", 40, 2.0, 8);
    fixtures::MakeTaggedLibrary(cli.dir, "B", 600, 2.025, 8);
    Outcome good = cli.Run(fixtures::BuildArgs(cli, {cli.dir.Join("A")}));
    ASSERT_EQ(good.status, 0) << good.err;
    StopAtEachMoment(cli, Args(cli, {}, cli.dir.Join("B")));
}

TEST(SignalCli, SighupStopsAConvertingBuildAsSigtermDoesAtEveryMoment) {
    Cli cli;
    fixtures::MakeOldAndNewLibraries(cli.dir, 40, [](int i) { return 20.0 + i % 4; });
    Outcome good = cli.Run(Args(cli, {"--convert"}, cli.dir.Join("old")));
    ASSERT_EQ(good.status, 0) << good.err;
    StopAtEachMoment(cli, Args(cli, {"--convert"}, cli.dir.Join("new")));
}

// The stop signals are held back within a millisecond of exec, before the
// program's libraries load; a stop that comes once they are, and before the
// build begins, touches nothing. One that comes the instant exec returns may
// still find the system's default (the dynamic loader is at work): it too
// touches nothing.
TEST(SignalCli, AStopAsTheProgramStartsLeavesTheGameFolderAsItWas) {
    Cli cli;
    fixtures::MakeTaggedLibrary(cli.dir, "A", 20, 1.0, 4);
    const std::vector<std::string> args = {"--convert", "--game-folder", cli.game, cli.dir.Join("A")};
    const auto empty = fixtures::Snapshot(cli.game);
    for (int signal : {SIGHUP, SIGTERM, SIGINT}) {
        for (bool atExec : {true, false}) {
            SCOPED_TRACE(std::string(SignalName(signal)) + (atExec ? " as exec returns" : " once it is taken"));
            auto run = fixtures::StartCli(cli, args, "early");
            ASSERT_TRUE(run->Started());
            const auto started = std::chrono::steady_clock::now();
            if (!atExec) {
                ASSERT_TRUE(
                    fixtures::WaitUntil(10, [&] { return HoldsOrCatches(run->Pid(), signal) || !run->Running(); }));
                std::printf("%s taken %.2f ms after exec\n", SignalName(signal),
                            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                                .count());
            }
            run->Signal(signal);
            std::optional<Outcome> ended = run->WaitFor(30);
            ASSERT_TRUE(ended);
            EXPECT_EQ(fixtures::ChangedPaths(empty, fixtures::Snapshot(cli.game)), std::set<std::string>{})
                << "a stop before the build made or wrote something";
            EXPECT_EQ(fixtures::TemporariesLeft(cli), std::set<std::string>{});
            if (atExec && ended->status == 128 + signal) {
                std::printf("%s came before the handlers\n", SignalName(signal));
                continue;
            }
            EXPECT_EQ(ended->status, 130) << ended->err;
            const std::string line = "Stopped before the start: the music folder is left as it was.\n";
            EXPECT_TRUE(ended->out.ends_with(line)) << ended->out;
            EXPECT_EQ(ended->err, "harvola-build: " + line);
        }
    }
}
