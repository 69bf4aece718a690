// harvola-build under the limits a shell's ulimit sets, applied in the child
// before exec: a limit on threads, address space, open files or stack slows
// a build down, one on file sizes costs it tracks, each with a line a player
// understands, but none aborts it; whatever it lists is whole and plays.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BuildTraces.h"
#include "CliHarness.h"
#include "support/ConvertedTracks.h"
#include "support/Fixtures.h"
#include "support/RunningProgram.h"
#include "support/TaggedLibrary.h"

namespace fs = std::filesystem;
using fixtures::Cli;
using Outcome = fixtures::ProcessOutcome;

namespace {

// A user of its own for the limit on processes, which counts every process
// and thread of the user: "nobody" may be busy with other tests.
constexpr std::uint32_t kLimitedUser = 64917;

struct LimitCase {
    const char* name;  // as a shell would set it
    std::vector<fixtures::ResourceLimit> limits;
    bool ownUser;  // run as kLimitedUser (the limit on processes spares root)
    bool busyUser;  // another process of kLimitedUser, started once the build runs, takes the last task
    int status;
    std::vector<std::string> lines;  // each a whole line of the output
    size_t listed;                   // tracks in the playlist
    bool evenLoudness = false;       // the build measures every track too
};

constexpr size_t kMp3s = 4, kFlacs = 6;

std::vector<LimitCase> Cases() {
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::string> twoTasks = {
        "Could not start a thread to read tracks ahead (Resource temporarily unavailable): reading each track in its "
        "turn, which takes longer."};
    std::vector<std::string> noThread = {twoTasks.front(),
                                         "Could not start every conversion thread (Resource temporarily unavailable): "
                                         "converting one track at a time, which takes longer."};
    if (cores > 1) {
        twoTasks.push_back("Could not start every conversion thread (Resource temporarily unavailable): converting on "
                           "1 thread instead of " + std::to_string(cores) + ", which takes longer.");
    }
    return {
        // Threads refused: glibc's heaps and stacks no longer reserve what the limit allows.
        {"ulimit -v 300000", {{RLIMIT_AS, 300000ull << 10}}, false, false, 0, {}, kMp3s + kFlacs},
        // The program and one more thread: one worker converts, the tracks are read in turn.
        {"ulimit -u 2", {{RLIMIT_NPROC, 2}}, true, false, 0, twoTasks, kMp3s + kFlacs},
        // Not one thread: the build examines and converts every track itself.
        {"ulimit -u 2, the user busy", {{RLIMIT_NPROC, 2}}, true, true, 0, noThread, kMp3s + kFlacs},
        // Twenty open files: fewer workers and tracks ahead, none left out with "Too many open files".
        {"ulimit -n 20", {{RLIMIT_NOFILE, 20}}, false, false, 0, {}, kMp3s + kFlacs},
        // The measuring workers take their share of the descriptors beside the conversions'.
        {"ulimit -n 20, loudness evened out", {{RLIMIT_NOFILE, 20}}, false, false, 0, {}, kMp3s + kFlacs, true},
        // Workers get a stack of their own size whatever the limit gives the program.
        {"ulimit -s 32", {{RLIMIT_STACK, 32 << 10}}, false, false, 0, {}, kMp3s + kFlacs},
        // Files past 100 KB cannot be written: the converted copies are left out, the MP3s fit.
        {"ulimit -f 100", {{RLIMIT_FSIZE, 100 << 10}}, false, false, 1,
         {"harvola-build: 6 tracks could not be read, converted or copied and are left out of the playlist."}, kMp3s},
    };
}

bool HasLine(const std::string& output, const std::string& line) {
    return ("\n" + output).find("\n" + line + "\n") != std::string::npos;
}

// Every entry of the playlist decodes without a word from FFmpeg.
void ExpectEveryEntryDecodes(const Cli& cli, size_t listed) {
    fs::create_directories(cli.out + "/ffmpeg");
    const std::string playlist = fixtures::ReadBytes(cli.music + "/inflight.m3u");
    size_t entries = 0;
    for (size_t at = playlist.find("\r\nHVRFile"); at != std::string::npos; at = playlist.find("\r\nHVRFile", at + 2)) {
        const std::string name = playlist.substr(at + 2, playlist.find("\r\n", at + 2) - at - 2);
        const Outcome decoded = fixtures::RunProgram("/usr/bin/ffmpeg", {"-v", "error", "-i", cli.music + "/" + name,
                                                                         "-f", "null", "-"},
                                                     cli.config, cli.work, cli.out + "/ffmpeg");
        EXPECT_EQ(decoded.status, 0) << name;
        EXPECT_EQ(decoded.err, "") << name;
        ++entries;
    }
    EXPECT_EQ(entries, listed);
}

// harvola-build as cli.Run starts it, with a process of user started beside
// it once it runs (and ended with it).
Outcome RunBesideABusyUser(Cli& cli, const std::vector<std::string>& args, const fixtures::RunOptions& options,
                           std::uint32_t user) {
    fixtures::RunningProgram run(cli.ReachableCopy(), args, cli.config, cli.work, cli.out + "/limited", options);
    const pid_t busy = fork();
    if (busy == 0) {
        if (setgid(user) == 0 && setuid(user) == 0) pause();
        _exit(0);
    }
    std::optional<Outcome> outcome = run.WaitFor(300);
    if (busy > 0) {
        ::kill(busy, SIGKILL);
        ::waitpid(busy, nullptr, 0);
    }
    return outcome.value_or(Outcome{});
}

void GiveTo(const std::string& path, std::uint32_t user) {
    ASSERT_EQ(::lchown(path.c_str(), user, user), 0) << path;
    for (const auto& entry : fs::recursive_directory_iterator(path)) {
        ASSERT_EQ(::lchown(entry.path().c_str(), user, user), 0) << entry.path();
    }
}

}  // namespace

TEST(ResourceLimitCli, ALimitSlowsABuildOrCostsItTracksWithALineButNeverAbortsIt) {
    for (const LimitCase& test : Cases()) {
        SCOPED_TRACE(test.name);
        Cli cli;
        fs::create_directories(cli.dir.Join("lib"));
        for (size_t i = 0; i < kMp3s; ++i) {
            fixtures::EncodeMp3(cli.dir, "lib/m" + std::to_string(i) + ".mp3", 1.0 + 0.1 * i, {"-b", "128"});
        }
        for (size_t i = 0; i < kFlacs; ++i) {
            convertfixtures::MakeSource(cli.dir, convertfixtures::SourceKind::Flac, "lib/f" + std::to_string(i) + ".flac",
                                        8.0 + 0.5 * i);
        }
        fixtures::RunOptions options;
        options.limits = test.limits;
        if (test.ownUser) {
            if (geteuid() != 0) GTEST_SKIP() << "the limit on processes needs a user of its own";
            options.unprivileged = true;
            options.userId = kLimitedUser;
            for (const std::string& folder : {cli.config, cli.work, cli.out, cli.game}) GiveTo(folder, kLimitedUser);
        }
        std::vector<std::string> args = {"--convert", "--game-folder", cli.game, cli.dir.Join("lib")};
        if (test.evenLoudness) args.insert(args.begin(), "--even-loudness");
        const Outcome outcome =
            test.busyUser ? RunBesideABusyUser(cli, args, options, kLimitedUser) : cli.Run(args, options);
        EXPECT_EQ(outcome.status, test.status) << outcome.err;
        EXPECT_EQ(outcome.err.find("terminate called"), std::string::npos) << outcome.err;
        for (const std::string& line : test.lines) {
            EXPECT_TRUE(HasLine(outcome.out, line) || HasLine(outcome.err, line)) << line << "\n" << outcome.out;
        }
        EXPECT_TRUE(HasLine(outcome.out, "Finished")) << outcome.out;
        EXPECT_EQ(fixtures::TemporariesLeft(cli), std::set<std::string>{});
        ExpectEveryEntryDecodes(cli, test.listed);
    }
}
