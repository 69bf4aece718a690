// harvola-build --convert over a library of good tracks and one hostile
// source: float samples that are no numbers or far beyond full scale, AIFF
// headers claiming 1 GHz or impossible lengths, a session description named
// .aac, files cut short or with a bit flipped. No case crashes, opens a
// socket or takes more than a bounded amount of memory; a source that
// cannot be converted is left out with its reason and the build exits 1;
// every entry of the playlist decodes and is the track its title names.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "CliHarness.h"
#include "support/ChildProcessPosix.h"
#include "support/ConvertedTracks.h"
#include "support/Fixtures.h"
#include "support/PlaylistInvariant.h"
#include "support/WholePlaylist.h"
#include "convert/HostileFiles.h"

namespace fs = std::filesystem;
using convertfixtures::SourceKind;
using fixtures::Cli;

namespace {

// Two conversions and a copy take about 45 MB; a source's claims must not
// add to that. A 176 KB AIFF claiming 1 GHz once took 1.35 GB.
constexpr long kPeakKilobytes = 128 * 1024;

struct MeasuredRun {
    fixtures::ProcessOutcome outcome;
    long peakKilobytes = 0;
    double seconds = 0;
};

// exe with args as Cli::Run starts harvola-build, waited for with its
// resource use: the peak resident size of it or its largest descendant.
MeasuredRun RunMeasured(Cli& cli, const std::string& exe, const std::vector<std::string>& args) {
    MeasuredRun run;
    const std::string outPath = cli.out + "/stdout.txt", errPath = cli.out + "/stderr.txt";
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fixtures::StartChild(exe, args, cli.config, cli.work, outPath, errPath);
    if (pid > 0) {
        int status = 0;
        struct rusage usage {};
        while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        run.outcome.status = fixtures::OutcomeStatus(status);
        run.peakKilobytes = usage.ru_maxrss;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.outcome.out = fixtures::ReadBytes(outPath);
    run.outcome.err = fixtures::ReadBytes(errPath);
    return run;
}

enum class Verdict { LeftOut, Kept, Either };  // Either: a bit flip that may still decode

struct Hostile {
    const char* label;
    const char* name;  // in the library between the two good tracks
    // Writes the source at dir/name; returns the clean source it was made
    // from, whose music a copy of it must hold ("" when there is none).
    std::function<std::string(const fixtures::TempDir& dir, const std::string& name)> make;
    Verdict verdict;
    const char* reason;  // nullptr: any reason
};

using namespace convertfixtures;

std::string FloatWav(const fixtures::TempDir& dir, const std::string& name, const std::vector<float>& bad) {
    FloatWavWith(dir, name, bad);
    return FloatWavWith(dir, "clean/" + name, {});
}

template <typename Damage>
std::string Damaged(const fixtures::TempDir& dir, const std::string& name, SourceKind kind, Damage damage) {
    const std::string clean = MakeSource(dir, kind, "clean/" + fs::path(name).filename().string(), 2.5);
    fs::copy_file(clean, dir.Join(name));
    damage(dir.Join(name));
    return clean;
}

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

const Hostile kHostiles[] = {
    {"NaN", "b nan.wav", [](const auto& dir, const auto& name) { return FloatWav(dir, name, {kNan, -kNan}); },
     Verdict::Kept, nullptr},
    {"Infinities", "b inf.wav", [](const auto& dir, const auto& name) { return FloatWav(dir, name, {kInf, -kInf}); },
     Verdict::Kept, nullptr},
    {"Huge", "b huge.wav",
     [](const auto& dir, const auto& name) { return FloatWav(dir, name, {1e10f, -1e10f, 3e38f}); }, Verdict::Kept,
     nullptr},
    {"AiffAt1GHz", "b fast.aiff",
     [](const auto& dir, const auto& name) { AiffClaiming(dir, name, 1e9, std::nullopt); return std::string(); },
     Verdict::LeftOut, "its sample rate of 1000000000 Hz is outside 4000 to 768000 Hz"},
    {"AiffOf0xFFFFFFFFFrames", "b endless.aiff",
     [](const auto& dir, const auto& name) { AiffClaiming(dir, name, 44100, 0xFFFFFFFFu); return std::string(); },
     Verdict::LeftOut, "Invalid data found when processing input"},
    {"AiffOf1e8Frames", "b long.aiff",
     [](const auto& dir, const auto& name) { AiffClaiming(dir, name, 44100, 100000000u); return std::string(); },
     Verdict::LeftOut, "its stated length of 2268 s needs more than the file's 176454 bytes"},
    {"M4aOf268MillionChunks", "b chunks.m4a",
     [](const auto& dir, const auto& name) { M4aClaimingChunks(dir, name, 0x0FFFFFFFu); return std::string(); },
     Verdict::LeftOut, "Cannot allocate memory"},
    {"SdpNamedAac", "b radio.aac", [](const auto& dir, const auto& name) { SdpText(dir, name); return std::string(); },
     Verdict::LeftOut, "its content is SDP, not a format that is converted"},
    {"FlacCut", "b cut.flac",
     [](const auto& dir, const auto& name) {
         return Damaged(dir, name, SourceKind::Flac, [](const std::string& path) { CutTo(path, 0.6); });
     },
     Verdict::LeftOut, nullptr},
    {"FlacFlipped", "b flipped.flac",
     [](const auto& dir, const auto& name) {
         return Damaged(dir, name, SourceKind::Flac, [](const std::string& path) { FlipBitAt(path, 0.5); });
     },
     Verdict::LeftOut, "Invalid data found when processing input"},
    {"WavCut", "b cut.wav",
     [](const auto& dir, const auto& name) {
         return Damaged(dir, name, SourceKind::Wav, [](const std::string& path) { CutTo(path, 0.6); });
     },
     Verdict::LeftOut, "Invalid data found when processing input"},
    {"M4aCut", "b cut.m4a",
     [](const auto& dir, const auto& name) {
         return Damaged(dir, name, SourceKind::Aac, [](const std::string& path) { CutTo(path, 0.6); });
     },
     Verdict::LeftOut, nullptr},
    {"M4aFlipped", "b flipped.m4a",
     [](const auto& dir, const auto& name) {
         return Damaged(dir, name, SourceKind::Aac, [](const std::string& path) { FlipBitAt(path, 0.5); });
     },
     Verdict::Either, nullptr},
    {"OpusCut", "b cut.opus",
     [](const auto& dir, const auto& name) {
         return Damaged(dir, name, SourceKind::Opus, [](const std::string& path) { CutTo(path, 0.6); });
     },
     Verdict::LeftOut, "the file ends before its Ogg stream does"},
    {"OpusFlipped", "b flipped.opus",
     [](const auto& dir, const auto& name) {
         return Damaged(dir, name, SourceKind::Opus, [](const std::string& path) { FlipBitAt(path, 0.5); });
     },
     Verdict::Either, nullptr},
};

class HostileSource : public ::testing::TestWithParam<Hostile> {};

std::string Line(const std::string& out, const std::string& start) {
    const size_t at = out.find("\n" + start);
    return at == std::string::npos ? std::string() : out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}

// ffmpeg decodes the copy without a word of complaint.
::testing::AssertionResult DecodesCleanly(Cli& cli, const std::string& copy) {
    const fixtures::ProcessOutcome decoded =
        fixtures::RunProgram("/usr/bin/ffmpeg", {"-nostdin", "-v", "error", "-i", copy, "-f", "null", "-"},
                             cli.config, cli.work, cli.out);
    if (decoded.status == 0 && decoded.err.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << copy << " does not decode cleanly: " << decoded.err;
}

TEST_P(HostileSource, NoCrashBoundedMemoryItsLineAndAPlaylistOfTheRightTracks) {
    const Hostile& test = GetParam();
    Cli cli;
    fs::create_directories(cli.dir.Join("lib"));
    fs::create_directories(cli.dir.Join("clean"));
    const std::string good = MakeSource(cli.dir, SourceKind::Wav, "lib/a good.wav", 2.0);
    const std::string clean = test.make(cli.dir, std::string("lib/") + test.name);
    const std::string cbr = fixtures::EncodeMp3(cli.dir, "lib/c cbr.mp3", 1.0, {"-b", "128"});
    const std::string cbrAudio = fixtures::ReadBytes(cbr);

    std::string exe = HARVOLA_BUILD_EXE;
    std::vector<std::string> args = {"--game-folder", cli.game, "--convert", cli.dir.Join("lib")};
    // In a network namespace of its own, so that even a build that listened
    // would reach no one; strace tells whether it tried.
    const std::string trace = cli.dir.Join("sockets.txt");
    const bool traced = fs::exists("/usr/bin/strace") && fs::exists("/usr/bin/unshare");
    if (traced) {
        args.insert(args.begin(), {"--net", "/usr/bin/strace", "-f", "-qq", "-e", "trace=socket,bind,connect", "-o",
                                   trace, exe});
        exe = "/usr/bin/unshare";
    }
    const MeasuredRun run = RunMeasured(cli, exe, args);
    const fixtures::ProcessOutcome& outcome = run.outcome;
    ASSERT_LT(outcome.status, 2) << outcome.err << outcome.out;
    EXPECT_LT(run.peakKilobytes, kPeakKilobytes);
    RecordProperty("peak_kilobytes", std::to_string(run.peakKilobytes));
    std::printf("%s: %.2f s, peak %ld KB\n", test.label, run.seconds, run.peakKilobytes);
    if (traced) {
        const std::string calls = fixtures::ReadBytes(trace);
        for (const char* family : {"AF_INET", "AF_INET6", "AF_PACKET", "AF_NETLINK"}) {
            EXPECT_EQ(calls.find(family), std::string::npos) << calls;
        }
    } else {
        EXPECT_LT(run.seconds, 25) << "the build waited, as it does for packets on a socket";
    }

    const std::string line = Line(outcome.out, std::string("File: ") + test.name + " cannot be converted (");
    const bool leftOut = !line.empty();
    if (test.verdict != Verdict::Either) {
        EXPECT_EQ(leftOut, test.verdict == Verdict::LeftOut) << outcome.out;
    }
    if (leftOut) {
        EXPECT_TRUE(line.ends_with("), ignoring.")) << line;
        if (test.reason != nullptr) {
            EXPECT_EQ(line, std::string("File: ") + test.name + " cannot be converted (" + test.reason + "), ignoring.");
        }
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, "harvola-build: 1 track could not be read, converted or copied and is left out of the "
                               "playlist.\n");
    } else {
        EXPECT_EQ(outcome.status, 0) << outcome.out;
        EXPECT_EQ(outcome.err, "");
    }

    std::vector<fixtures::PlaylistEntry> entries;
    ASSERT_TRUE(fixtures::ReadPlaylistEntries(cli.music + "/inflight.m3u", &entries));
    std::vector<std::string> titles;
    for (const auto& entry : entries) {
        titles.push_back(entry.title);
        EXPECT_TRUE(DecodesCleanly(cli, cli.music + "/" + entry.name));
    }
    // The Opus fixtures are tagged; the playlist is in Windows-1252.
    const std::string title = fs::path(test.name).extension() == ".opus"
                                  ? "The Sines - Chirps - Tone P\xF6" "em ? (Live)"
                                  : fs::path(test.name).stem().string();
    const std::vector<std::string> expected =
        leftOut ? std::vector<std::string>{"a good", "c cbr"} : std::vector<std::string>{"a good", title, "c cbr"};
    EXPECT_EQ(titles, expected);
    ASSERT_EQ(entries.size(), leftOut ? 2u : 3u);
    EXPECT_TRUE(IsConvertedCopyOf(cli.music + "/" + entries.front().name, good, 256, 40));
    EXPECT_EQ(fixtures::ReadBytes(cli.music + "/" + entries.back().name), cbrAudio);
    if (!leftOut) {
        const std::string copy = cli.music + "/" + entries[1].name;
        // A clipped sample is a click in the music; a flipped bit may spoil a frame.
        if (test.verdict == Verdict::Kept) {
            EXPECT_TRUE(IsConvertedCopyOf(copy, clean, 256, 20));
        } else {
            const FrameWalk walk = WalkMpegFrames(fixtures::ReadBytes(copy));
            EXPECT_TRUE(walk.reachesEnd);
            EXPECT_NEAR(DecodedSeconds(copy), DecodedSeconds(clean), 0.1);
        }
    }
    EXPECT_EQ(fixtures::PartFilesIn(cli.music), std::set<std::string>{});
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(cli.config + "/.cache/harvola/converted", ignored)) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.starts_with(".") && name.ends_with(".part")) << "a cache temporary is left: " << name;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryHostile, HostileSource, ::testing::ValuesIn(kHostiles),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
