// harvola-build whose standard output is a pipe the reader closes, as
// `harvola-build ... | head -c 10` does: the build goes on to its end as if
// the output were read, exits with its own code, leaves a whole playlist and
// no temporary, and hvq.log still gets every line.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BuildTraces.h"
#include "CliHarness.h"
#include "RunningCli.h"
#include "support/ConvertedTracks.h"
#include "support/FolderContents.h"
#include "support/TaggedLibrary.h"

namespace fs = std::filesystem;
using fixtures::Cli;
using Outcome = fixtures::ProcessOutcome;

namespace {

struct ClosedOutput {
    const char* name;
    bool convert;
    bool debug;
    size_t readFirst;  // bytes the reader takes before it closes the pipe
    bool brokenTrack;  // a file that cannot be converted: the build's own code is 1
    int status;
};

const ClosedOutput kCases[] = {
    {"copy | head -c 10", false, false, 10, false, 0},
    {"copy --debug | head -c 10", false, true, 10, false, 0},
    {"copy, the pipe closed before a line", false, false, 0, false, 0},
    {"convert | head -c 10", true, false, 10, false, 0},
    {"convert --debug | head -c 10", true, true, 10, false, 0},
    {"convert, a track left out | head -c 10", true, false, 10, true, 1},
};

// The library a case builds from: enough tracks that the program writes
// well past what the pipe holds, and a copy build long enough to be cut.
std::string MakeLibrary(const Cli& cli, const ClosedOutput& test) {
    const std::string folder = cli.dir.Join("lib");
    fixtures::MakeTaggedLibrary(cli.dir, "lib", test.convert ? 16 : 120, 1.0, 8);
    if (test.convert) {
        for (int i = 0; i < 12; ++i) {
            convertfixtures::MakeSource(cli.dir, convertfixtures::SourceKind::Flac, "lib/z" + std::to_string(i) + ".flac",
                                        4.0 + i % 3);
        }
    }
    if (test.brokenTrack) fixtures::WriteBytes(folder + "/zz broken.flac", std::string(4096, '\x5a'));
    return folder;
}

// harvola-build with its standard output on a pipe whose read end goes once
// readFirst bytes were read; what was read, and how the program ended.
std::optional<Outcome> RunIntoClosedPipe(Cli& cli, const std::vector<std::string>& args, size_t readFirst,
                                         std::string& read) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;  // the child holds no read end
    fixtures::RunOptions options;
    options.standardOutput = ends[1];
    auto run = std::make_unique<fixtures::RunningProgram>(HARVOLA_BUILD_EXE, args, cli.config, cli.work,
                                                          cli.out + "/piped", options);
    ::close(ends[1]);
    char buffer[64];
    while (read.size() < readFirst) {
        const ssize_t got = ::read(ends[0], buffer, std::min(sizeof buffer, readFirst - read.size()));
        if (got <= 0) break;
        read.append(buffer, static_cast<size_t>(got));
    }
    ::close(ends[0]);
    return run->WaitFor(120);
}

}  // namespace

TEST(ClosedOutputCli, AClosedStandardOutputNeverStopsABuild) {
    for (const ClosedOutput& test : kCases) {
        SCOPED_TRACE(test.name);
        Cli cli;
        const std::string library = MakeLibrary(cli, test);
        std::vector<std::string> args = {"--game-folder", cli.game, "--save-log"};
        if (test.convert) args.push_back("--convert");
        if (test.debug) args.push_back("--debug");
        args.push_back(library);

        // A first build fills the cache; the second, read whole, is what
        // the third must do with its output closed.
        ASSERT_EQ(cli.Run(args).status, test.status);
        const std::string log = cli.work + "/hvq.log";
        fs::remove(log);
        const Outcome read = cli.Run(args);
        ASSERT_EQ(read.status, test.status) << read.err;
        ASSERT_EQ(fixtures::ReadBytes(log), read.out);
        const auto built = fixtures::Snapshot(cli.game);
        fs::remove(log);

        std::string first;
        std::optional<Outcome> closed = RunIntoClosedPipe(cli, args, test.readFirst, first);
        ASSERT_TRUE(closed) << "no end within 120 s";
        EXPECT_EQ(closed->status, test.status) << closed->err;
        EXPECT_EQ(first, read.out.substr(0, test.readFirst));
        EXPECT_EQ(closed->err, read.err);
        EXPECT_EQ(fixtures::ReadBytes(log), read.out) << "hvq.log lost lines";
        EXPECT_EQ(fixtures::ChangedPaths(built, fixtures::Snapshot(cli.game)), std::set<std::string>{})
            << "the playlist or its copies are not what a read build makes";
        EXPECT_EQ(fixtures::TemporariesLeft(cli), std::set<std::string>{});
        EXPECT_TRUE(fs::exists(cli.music + "/inflight.m3u"));
    }
}
