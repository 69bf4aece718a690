// harvola-build --even-loudness over real encoder output at loudness levels
// from about -30 to -6 LUFS: every copy, metered by FFmpeg's own EBU R128
// meter (its ebur128 filter), is at the target or held back under the peak
// ceiling; an MP3 copy keeps its frames, its size and its CRCs; a track the
// meter cannot use is left as it is with its line; without the option every
// copy is the bytes of today's.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "CliHarness.h"
#include "BuildTraces.h"
#include "RunningCli.h"
#include "convert/AudioFixtures.h"
#include "support/Fixtures.h"
#include "support/GainFixtures.h"

namespace fs = std::filesystem;
using convertfixtures::MadeOnce;
using convertfixtures::RunTool;
using convertfixtures::WriteMusic;
using fixtures::Cli;
using Outcome = fixtures::ProcessOutcome;

namespace {

// Encodes test music at several volumes, runs the program on it, and compares each source with its
// copy by meter readings, by bytes and by the status lines the run printed. The helpers make up
// that path: a track is encoded, the command line is put together, and the copy is found again by
// the place its track had on that line. Tests about kept measurements or converted copies run the
// program several times in one Cli, because each run must find what the one before it left. Their
// steps therefore depend on their order.
constexpr double kTarget = -18.0;
// The highest true peak a raised copy may have, in the dBTP that the meter reports.
constexpr double kCeiling = -1.0;
// One step of an MP3's gain field multiplies the amplitude by the fourth root of 2: 20 * log10(2)
// / 4 = 1.505 dB. A lossless change can only be a whole number of these.
constexpr double kStepDb = 1.5051499783199060;

// One way to encode the test music. An empty lame list is what the helpers and tests look at to
// choose the flac encoder, the .flac ending and a run with --convert.
struct Source {
    const char* label;
    std::vector<std::string> lame;  // empty: a FLAC, converted
    int rate;
    int channels;
};

// Tests pick entries by position: 0 is stereo, 1 joint, 4 the one with CRCs and 5 the FLAC. Add
// new ones at the end, or those tests change their subject.
const std::vector<Source> kSources = {
    {"stereo", {"-b", "192", "-m", "s"}, 44100, 2}, {"joint", {"-b", "128", "-m", "j"}, 44100, 2},
    {"mono", {"-b", "64", "-m", "m"}, 44100, 1},    {"mpeg2", {"-b", "64"}, 22050, 2},
    {"crc", {"-b", "320", "-p"}, 44100, 2},         {"flac", {}, 44100, 2},
};

// Volumes that give about -30 to -6 LUFS; the loudest are held back by their peaks.
const std::vector<double> kVolumesDb = {-18, -11, -5, 1, 7, 13};

// The key carries the label, the volume in whole dB and the length in milliseconds, such as
// cli-loudness-joint--11-6000. Two volumes that round to the same whole number would get the same
// key, so keep them at least 1 dB apart.
std::string MakeTrack(const Source& source, double volumeDb, double seconds = 6) {
    const bool flac = source.lame.empty();
    const std::string key = std::string("cli-loudness-") + source.label + "-" + std::to_string(std::lround(volumeDb)) +
                            "-" + std::to_string(std::lround(seconds * 1000));
    return MadeOnce(key, flac ? ".flac" : ".mp3", [&](const fixtures::TempDir& work, const std::string& out) {
        const std::string wav = work.Join("music.wav");
        WriteMusic(wav, volumeDb, source.rate, source.channels, seconds);
        // The two encoders take their files in different places: flac names its output with -o
        // before the input, while lame wants its options first, then input and output.
        std::vector<std::string> argv = flac ? std::vector<std::string>{"flac", "--silent", "-o", out, wav}
                                             : std::vector<std::string>{"lame", "--silent"};
        if (!flac) {
            argv.insert(argv.end(), source.lame.begin(), source.lame.end());
            argv.insert(argv.end(), {wav, out});
        }
        RunTool(argv);
    });
}

// The values start as NaN, and a comparison with NaN is false, so a reading that was not found
// fails the range checks instead of passing them.
struct Metered {
    double lufs = NAN;
    double truePeakDb = NAN;
};

// FFmpeg's summary: "I: -18.0 LUFS" and, under "True peak:", "Peak: -1.2 dBFS".
Metered Meter(const std::string& path) {
    fixtures::TempDir dir;
    // The null output throws the decoded audio away; the filter reports on standard error, which
    // is why run.err is parsed below.
    const Outcome run = fixtures::RunProgram(
        "/usr/bin/ffmpeg", {"-nostats", "-hide_banner", "-i", path, "-af", "ebur128=peak=true", "-f", "null", "-"},
        dir.Path(), dir.Path(), dir.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    Metered metered;
    // The filter also logs running values labelled "I:" while it works, so the search begins at
    // the last "Summary:".
    const size_t summary = run.err.rfind("Summary:");
    if (summary == std::string::npos) return metered;
    const std::string text = run.err.substr(summary);
    const size_t integrated = text.find("I:");
    // The search for "Peak:" starts at the "True peak:" heading, whose own small p does not match
    // it. If the heading is absent, find gives npos, the outer search finds nothing either, and
    // the peak stays NaN.
    const size_t peak = text.find("Peak:", text.find("True peak:"));
    // The 2 skips "I:"; stod then passes over the blanks and stops at the unit, so "I: -18.0 LUFS"
    // gives -18.0.
    if (integrated != std::string::npos) metered.lufs = std::stod(text.substr(integrated + 2));
    if (peak != std::string::npos) metered.truePeakDb = std::stod(text.substr(peak + 5));
    return metered;
}

// Options go before the tracks, and the tracks keep their order, which decides the number each
// copy gets and so the index to give CopyOf.
std::vector<std::string> Args(const Cli& cli, std::vector<std::string> extra, const std::vector<std::string>& paths) {
    std::vector<std::string> args = {"--game-folder", cli.game};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), paths.begin(), paths.end());
    return args;
}

// The index is the track's place on the command line, padded to five digits: 4 gives
// HVRFileG00004.mp3. The ending is fixed, so tests spell out the name of an Ogg copy themselves.
std::string CopyOf(const Cli& cli, int index) {
    char name[32];
    std::snprintf(name, sizeof name, "HVRFileG%.5d.mp3", index);
    return cli.music + "/" + name;
}

// Where harvola-build keeps its measurements: HOME is the configuration
// folder, and no XDG_CACHE_HOME is set.
std::string MeasurementsOf(const Cli& cli) { return cli.config + "/.cache/harvola/loudness"; }

// The status line of name's loudness, or empty.
std::string LoudnessLine(const std::string& out, const std::string& name) {
    // This matches only the start of the line, so name must include its ending: "stereo1.mp3" does
    // not match the line of "stereo13.mp3", but "stereo1" would.
    const std::string start = "Loudness of " + name;
    const size_t at = out.find(start);
    return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
}

// Runs every encoding at every volume, one build per encoding. The status line decides which rule
// a copy is held to: one said to be limited by its peaks is checked against the ceiling, any other
// against the target.
TEST(LoudnessCli, EveryCopyIsAtTheTargetOrAsFarAsItsPeaksAllow) {
    for (const Source& source : kSources) {
        SCOPED_TRACE(source.label);
        Cli cli;
        std::vector<std::string> paths;
        for (double volume : kVolumesDb) {
            paths.push_back(cli.dir.Join(std::string(source.label) + std::to_string(std::lround(volume)) +
                                         (source.lame.empty() ? ".flac" : ".mp3")));
            fs::copy_file(MakeTrack(source, volume), paths.back());
        }
        const bool flac = source.lame.empty();
        // A FLAC needs --convert to become the MP3 copy that CopyOf looks for; the other sources
        // are run without it, so their copies must come from the lossless change.
        const Outcome run = cli.Run(Args(cli, flac ? std::vector<std::string>{"--even-loudness", "--convert"}
                                                   : std::vector<std::string>{"--even-loudness"},
                                         paths));
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        for (size_t i = 0; i < paths.size(); ++i) {
            const std::string name = fs::path(paths[i]).filename().string();
            SCOPED_TRACE(name);
            const std::string copy = CopyOf(cli, static_cast<int>(i));
            const Metered before = Meter(paths[i]);
            const Metered after = Meter(copy);
            const std::string line = LoudnessLine(run.out, name);
            std::printf("%s: %.1f LUFS %.1f dBTP -> %.1f LUFS %.1f dBTP  [%s]\n", name.c_str(), before.lufs,
                        before.truePeakDb, after.lufs, after.truePeakDb, line.c_str());
            if (line.find("its peaks allow no more") != std::string::npos) {
                EXPECT_LE(after.truePeakDb, kCeiling + 0.1);
                // Together with the check above, this pins the gain from both sides. A copy at
                // -2.0 dBTP passes, since one step more would give -0.5; one at -3.0 fails, since
                // -1.5 was still allowed.
                EXPECT_GT(after.truePeakDb + kStepDb, kCeiling) << "one step more was allowed";
                // Only an upper bound: a track held back may stay well below the target, but must
                // not end up above it by more than the rounding to whole steps explains.
                EXPECT_LT(after.lufs, kTarget + 0.8);
            } else {
                // Whole 1.5 dB steps for an MP3 copy, the exact gain for a converted one.
                EXPECT_NEAR(after.lufs, kTarget, flac ? 0.5 : 0.8);
            }
            // A converted copy is a new encoding, so it has no frames in common with its source to
            // compare.
            if (flac) continue;
            // Lossless: the same frames at the same places, the same size, CRCs that check.
            const std::string original = fixtures::ReadBytes(paths[i]);
            const std::string changed = fixtures::ReadBytes(copy);
            EXPECT_EQ(changed.size(), original.size());
            const std::vector<gainfixtures::FrameAt> frames = gainfixtures::AudioFrames(original);
            const std::vector<gainfixtures::FrameAt> copied = gainfixtures::AudioFrames(changed);
            // This has to stop the test on a mismatch, because the loop below reads copied by the
            // index of frames.
            ASSERT_EQ(copied.size(), frames.size());
            for (size_t f = 0; f < frames.size(); ++f) ASSERT_EQ(copied[f].offset, frames[f].offset);
            EXPECT_EQ(gainfixtures::CrcComplaints(cli.dir, copy), "");
            // No status line means no gain was announced, so the copy must be the source byte for
            // byte.
            if (line.empty()) {
                EXPECT_EQ(changed, original);
            }
        }
    }
}

// Quiet music with a short loud burst: the burst hardly moves the gated
// loudness but sets the peak, so the peaks hold the track back.
std::string MakeBurstTrack(const fixtures::TempDir& dir, const std::vector<std::string>& lame, const std::string& name) {
    // Joins six seconds of music and a 0.05 second sine into one WAV and encodes it with the given
    // lame options. The files are named after name, which must therefore be the name the test
    // looks for in the status lines.
    const std::string music = dir.Join("music.wav");
    WriteMusic(music, -11, 44100, 2, 6);
    const std::string wav = dir.Join(name + ".wav");
    // The sine is given the music's 44100 Hz and stereo layout, since concat joins only streams of
    // the same format.
    RunTool({"ffmpeg", "-v", "error", "-y", "-i", music, "-f", "lavfi", "-i",
             "sine=f=1000:d=0.05:r=44100,volume=16dB,aformat=channel_layouts=stereo", "-filter_complex",
             "[0][1]concat=n=2:v=0:a=1", "-c:a", "pcm_s16le", wav});
    const std::string mp3 = dir.Join(name + ".mp3");
    std::vector<std::string> argv = {"lame", "--silent"};
    argv.insert(argv.end(), lame.begin(), lame.end());
    argv.insert(argv.end(), {wav, mp3});
    RunTool(argv);
    return mp3;
}

TEST(LoudnessCli, PeaksHoldATrackBackUnderTheCeiling) {
    // Joint stereo without CRCs and 320 kbit/s with them, so the limit is also tried where a
    // changed gain means new checksums.
    for (const Source& source : {kSources[1], kSources[4]}) {
        SCOPED_TRACE(source.label);
        Cli cli;
        const std::string track = MakeBurstTrack(cli.dir, source.lame, source.label);
        const Outcome run = cli.Run(Args(cli, {"--even-loudness"}, {track}));
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        const std::string line = LoudnessLine(run.out, std::string(source.label) + ".mp3");
        const Metered before = Meter(track);
        const Metered after = Meter(CopyOf(cli, 0));
        std::printf("%s burst: %.1f LUFS %.1f dBTP -> %.1f LUFS %.1f dBTP  [%s]\n", source.label, before.lufs,
                    before.truePeakDb, after.lufs, after.truePeakDb, line.c_str());
        // The track must have been raised and also stopped short: a run that left it alone would
        // lack the first text, one that reached the target the second.
        EXPECT_NE(line.find(", raised by "), std::string::npos) << run.out;
        EXPECT_NE(line.find(" (its peaks allow no more)"), std::string::npos) << run.out;
        EXPECT_LE(after.truePeakDb, kCeiling);
        EXPECT_GT(after.truePeakDb + kStepDb, kCeiling) << "one step more was allowed";
        // Below the target proves that the ceiling ended the raise, not the target.
        EXPECT_LT(after.lufs, kTarget);
        // A track that was raised but held back counts only in the third group, not also as evened
        // out.
        EXPECT_NE(run.out.find("0 tracks evened out, 0 tracks left as they were, 1 track held back by its peaks."),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(gainfixtures::CrcComplaints(cli.dir, CopyOf(cli, 0)), "");
    }
}

// Builds the same tracks in one Cli without the option, with it, and without it again. The first
// run gives the output that the third must repeat.
TEST(LoudnessCli, WithoutTheOptionEveryCopyIsAsToday) {
    Cli cli;
    std::vector<std::string> paths;
    for (double volume : {-18.0, 7.0}) {
        paths.push_back(cli.dir.Join("t" + std::to_string(std::lround(volume)) + ".mp3"));
        fs::copy_file(MakeTrack(kSources[1], volume), paths.back());
    }
    const Outcome plain = cli.Run(Args(cli, {}, paths));
    ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
    EXPECT_EQ(plain.out.find("Loudness"), std::string::npos);
    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(fixtures::ReadBytes(CopyOf(cli, static_cast<int>(i))), fixtures::ReadBytes(paths[i]));
    }
    // The same build with the option changes them; without it again, they are as before.
    ASSERT_EQ(cli.Run(Args(cli, {"--even-loudness"}, paths)).status, 0);
    // Shows that the option did change the quiet track, so that the build after it has something
    // to put back.
    EXPECT_NE(fixtures::ReadBytes(CopyOf(cli, 0)), fixtures::ReadBytes(paths[0]));
    // A copy with changed gain is as large as its source, so this build cannot tell from the size
    // alone that the copy must be written anew.
    const Outcome again = cli.Run(Args(cli, {}, paths));
    ASSERT_EQ(again.status, 0);
    EXPECT_EQ(again.out, plain.out);
    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(fixtures::ReadBytes(CopyOf(cli, static_cast<int>(i))), fixtures::ReadBytes(paths[i]));
    }
}

// Puts four tracks that must not be changed beside one ordinary quiet track. Each of the four must
// be copied byte for byte and have a line with its own reason, and none of them may make the build
// fail.
TEST(LoudnessCli, SilentShortAndUnmeasurableTracksAreCopiedAsTheyAre) {
    Cli cli;
    const std::string silentWav = cli.dir.Join("silent.wav");
    RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo", "-t", "3", silentWav});
    const std::string silent = cli.dir.Join("silent.mp3");
    RunTool({"lame", "--silent", "-b", "128", silentWav, silent});
    const std::string shortWav = cli.dir.Join("short.wav");
    // At 0.3 seconds the music is shorter than one 0.4 second block, the smallest piece the
    // loudness measure works on.
    WriteMusic(shortWav, 0, 44100, 2, 0.3);
    const std::string brief = cli.dir.Join("short.mp3");
    RunTool({"lame", "--silent", "-b", "128", shortWav, brief});
    const std::string quiet = cli.dir.Join("quiet.mp3");
    fs::copy_file(MakeTrack(kSources[0], -18), quiet);
    const std::string vorbis = fixtures::EncodeOgg(cli.dir, "vorbis.ogg", 2.0);
    // Cut off halfway: its info frame tells the length it had, and the decoder finds less.
    const std::string whole = MakeTrack(kSources[1], -11);
    const std::string cut = cli.dir.Join("cut.mp3");
    // At a constant bit rate half the bytes hold half the time, so of the 6 seconds about 3 are
    // left, the numbers the message below must give.
    fixtures::WriteBytes(cut, fixtures::ReadBytes(whole).substr(0, fs::file_size(whole) / 2));
    // The order fixes the copies' numbers used below: silent 0, short 1, quiet 2, vorbis 3 and cut
    // 4.
    const std::vector<std::string> paths = {silent, brief, quiet, vorbis, cut};
    const Outcome run = cli.Run(Args(cli, {"--even-loudness", "--debug"}, paths));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(LoudnessLine(run.out, "silent.mp3"), "Loudness of silent.mp3 is left as it is: it is silent.");
    EXPECT_EQ(LoudnessLine(run.out, "short.mp3"),
              "Loudness of short.mp3 is left as it is: it is shorter than 0.4 seconds.");
    EXPECT_EQ(fixtures::ReadBytes(CopyOf(cli, 0)), fixtures::ReadBytes(silent));
    EXPECT_EQ(fixtures::ReadBytes(CopyOf(cli, 1)), fixtures::ReadBytes(brief));
    // The ordinary track shows that measuring was at work in this run and that its neighbours did
    // not stop it.
    EXPECT_NE(LoudnessLine(run.out, "quiet.mp3").find(", raised by "), std::string::npos) << run.out;
    EXPECT_EQ(LoudnessLine(run.out, "vorbis.ogg"),               "Loudness of vorbis.ogg is left as it is: Vorbis has no lossless gain; build with --convert to even it "
              "out.");
    char oggCopy[64];
    // The Vorbis copy keeps its own ending: number 3 gives /HVRFileG00003.ogg.
    std::snprintf(oggCopy, sizeof oggCopy, "/HVRFileG%.5d.ogg", 3);
    EXPECT_EQ(fixtures::ReadBytes(cli.music + oggCopy), fixtures::ReadBytes(vorbis));
    EXPECT_EQ(LoudnessLine(run.out, "cut.mp3"),
              "Loudness of cut.mp3 cannot be measured (the audio ends after 3.0 s of the 6.0 s its file states); "
              "copying it as it is.");
    EXPECT_EQ(fixtures::ReadBytes(CopyOf(cli, 4)), fixtures::ReadBytes(cut));
    // Only quiet.mp3 is evened out. The cut track, whose measuring failed, is counted with the
    // three that were left as they were.
    EXPECT_NE(run.out.find("Finished\nLoudness: 1 track evened out, 4 tracks left as they were, 0 tracks held back "
                           "by their peaks.\n"),
              std::string::npos)
        << run.out;
}

// Starts a long build for each signal, waits until it is at work, sends the signal and checks how
// it ends and what it leaves on disk.
TEST(LoudnessCli, EachStopSignalEndsTheMeasuringAndLeavesTheGameAsItWas) {
    Cli cli;
    // Tracks that take long enough to measure that the signal finds them under way.
    std::vector<std::string> paths;
    // 24 copies of 90 seconds make 36 minutes of audio to decode.
    const std::string track = MakeTrack(kSources[1], -11, 90);
    for (int i = 0; i < 24; ++i) {
        paths.push_back(cli.dir.Join("s" + std::to_string(i) + ".mp3"));
        fs::copy_file(track, paths.back());
    }
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        auto run = fixtures::StartCli(cli, Args(cli, {"--even-loudness", "--debug"}, paths), "stop" + std::to_string(signal));
        ASSERT_TRUE(run->Started());
        // The wait also ends when the program does, so a run that fails early is not waited on for
        // the full 20 seconds.
        ASSERT_TRUE(fixtures::WaitUntil(20, [&] {
            return run->OutputSoFar().find("# Source file: ") != std::string::npos || !run->Running();
        }));
        run->Signal(signal);
        std::optional<Outcome> ended = run->WaitFor(30);
        // An empty result means the program was still running after 30 seconds; the test must stop
        // here, since the lines below read the result.
        ASSERT_TRUE(ended) << "no end after the signal";
        // All three signals give 130, also SIGTERM and SIGHUP, for which a shell would report 143
        // and 129.
        EXPECT_EQ(ended->status, 130) << ended->out;  // as for every stopped build
        EXPECT_NE(ended->out.find("Stopped before the end"), std::string::npos) << ended->out;
        // No build in this Cli runs to its end, so a playlist found here could only come from a
        // stopped one.
        EXPECT_FALSE(fs::exists(cli.music + "/inflight.m3u"));
        // No temporary is left among the kept measurements.
        if (fs::exists(MeasurementsOf(cli))) {
            for (const auto& entry : fs::directory_iterator(MeasurementsOf(cli))) {
                EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
            }
        }
    }
}

// Four builds in one Cli, each counting on the measurements the one before it kept. The debug line
// tells how many tracks were measured and how many were looked up, and the two always add up to
// the three tracks.
TEST(LoudnessCli, ARebuildMeasuresNothingAndADamagedEntryIsMeasuredAgain) {
    Cli cli;
    std::vector<std::string> paths;
    for (double volume : {-11.0, 1.0, 7.0}) {
        paths.push_back(cli.dir.Join("r" + std::to_string(std::lround(volume)) + ".mp3"));
        fs::copy_file(MakeTrack(kSources[0], volume), paths.back());
    }
    const std::vector<std::string> args = Args(cli, {"--even-loudness", "--debug"}, paths);
    const Outcome first = cli.Run(args);
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    EXPECT_NE(first.out.find("# Loudness measured: 3, from the cache: 0\n"), std::string::npos) << first.out;
    std::vector<std::string> copies;
    // The copies of the first build are the reference for later ones: a gain taken from a kept
    // measurement must give the same bytes as a fresh one.
    for (int i = 0; i < 3; ++i) copies.push_back(fixtures::ReadBytes(CopyOf(cli, i)));

    const Outcome again = cli.Run(args);
    ASSERT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_NE(again.out.find("# Loudness measured: 0, from the cache: 3\n"), std::string::npos) << again.out;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(fixtures::ReadBytes(CopyOf(cli, i)), copies[static_cast<size_t>(i)]);

    // One entry with a changed byte, one cut short: both are measured again, with the same gains.
    std::vector<fs::path> entries;
    // A directory is listed in no fixed order, so it is not known whose entries get damaged. The
    // checks below therefore rest on counts and on all copies, not on one track.
    for (const auto& entry : fs::directory_iterator(MeasurementsOf(cli))) entries.push_back(entry.path());
    ASSERT_EQ(entries.size(), 3u);
    std::string changed = fixtures::ReadBytes(entries[0].string());
    // Flipping one bit keeps the entry's length, so this damage can be noticed only from the
    // content; the second entry is one byte short instead.
    changed[20] = static_cast<char>(changed[20] ^ 0x40);
    fixtures::WriteBytes(entries[0].string(), changed);
    const std::string whole = fixtures::ReadBytes(entries[1].string());
    fixtures::WriteBytes(entries[1].string(), whole.substr(0, whole.size() - 1));
    const Outcome damaged = cli.Run(args);
    ASSERT_EQ(damaged.status, 0) << damaged.out << damaged.err;
    EXPECT_NE(damaged.out.find("# Loudness measured: 2, from the cache: 1\n"), std::string::npos) << damaged.out;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(fixtures::ReadBytes(CopyOf(cli, i)), copies[static_cast<size_t>(i)]);

    // A source that changes is measured again.
    fs::last_write_time(paths[2], fs::last_write_time(paths[2]) + std::chrono::seconds(5));
    const Outcome touched = cli.Run(args);
    // Two from the cache also shows that the last build replaced the damaged entries; otherwise at
    // least one more track would be measured here.
    EXPECT_NE(touched.out.find("# Loudness measured: 1, from the cache: 2\n"), std::string::npos) << touched.out;
}

// Converts one FLAC again and again with different gains. A repeated build must reuse the kept
// conversion, while another target, or no gain at all, must not be given a copy made for a
// different gain.
TEST(LoudnessCli, AConvertedCopysGainIsInItsCacheKey) {
    Cli cli;
    const std::string flac = cli.dir.Join("g.flac");
    fs::copy_file(MakeTrack(kSources[5], -11), flac);
    // Returns the output so that each call can be checked for its counts. The status is checked
    // with EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
    const auto build = [&](std::vector<std::string> extra) {
        extra.insert(extra.end(), {"--convert", "--debug"});
        const Outcome run = cli.Run(Args(cli, extra, {flac}));
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        return run.out;
    };
    EXPECT_NE(build({"--even-loudness"}).find("# Converted: 1, from the cache: 0\n"), std::string::npos);
    EXPECT_NE(build({"--even-loudness"}).find("# Converted: 0, from the cache: 1\n"), std::string::npos);
    EXPECT_NEAR(Meter(CopyOf(cli, 0)).lufs, kTarget, 0.5);
    // The source and its loudness are the same as before; only the target has moved, so the gain
    // is what makes this a new conversion.
    const std::string other = build({"--even-loudness", "--loudness-target", "-23"});
    EXPECT_NE(other.find("# Converted: 1, from the cache: 0\n"), std::string::npos) << other;
    EXPECT_NEAR(Meter(CopyOf(cli, 0)).lufs, -23.0, 0.5);
    // Without the option the copy has no gain: another entry again, at the source's loudness.
    EXPECT_NE(build({}).find("# Converted: 1, from the cache: 0\n"), std::string::npos);
    // The source is metered too, since without the option its own loudness is the one to expect,
    // not the target.
    EXPECT_NEAR(Meter(CopyOf(cli, 0)).lufs, Meter(flac).lufs, 0.5);
}

// The Vorbis counterpart of MakeTrack. The length is always 6 seconds and the quality always 5, so
// the key needs only the volume.
std::string MakeVorbis(double volumeDb) {
    return MadeOnce("cli-loudness-vorbis-" + std::to_string(std::lround(volumeDb)), ".ogg",
                    [&](const fixtures::TempDir& work, const std::string& out) {
                        const std::string wav = work.Join("music.wav");
                        WriteMusic(wav, volumeDb, 44100, 2, 6);
                        RunTool({"oggenc", "-Q", "-q", "5", "-o", out, wav});
                    });
}

// Builds two Vorbis tracks in one run, one far from the target and one close to it. Only the far
// one is worth a lossy conversion; the close one must stay the Ogg it was.
TEST(LoudnessCli, WithConvertAVorbisTrackFarFromTheTargetIsConvertedWithItsGain) {
    Cli cli;
    const std::string far = cli.dir.Join("far.ogg");
    fs::copy_file(MakeVorbis(-11), far);
    const std::string near = cli.dir.Join("near.ogg");
    fs::copy_file(MakeVorbis(-1), near);
    const double nearLufs = Meter(near).lufs;
    // Checks the fixture first: if the encoder gave a track more than 1 dB off, it would rightly
    // be converted and the checks below would test the wrong case.
    ASSERT_LT(std::abs(nearLufs - kTarget), 1.0) << nearLufs;
    const Outcome run = cli.Run(Args(cli, {"--even-loudness", "--convert"}, {far, near}));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Converting far.ogg to MP3"), std::string::npos) << run.out;
    EXPECT_NE(LoudnessLine(run.out, "far.ogg").find(", raised by "), std::string::npos) << run.out;
    // CopyOf looks for an .mp3, so this also shows that the far track was converted.
    EXPECT_NEAR(Meter(CopyOf(cli, 0)).lufs, kTarget, 0.5);
    EXPECT_EQ(LoudnessLine(run.out, "near.ogg"),
              "Loudness of near.ogg is left as it is: it is within 1 dB of the target, and Vorbis has no lossless "
              "gain.");
    // The same run had --convert, yet the copy keeps the .ogg ending and the source's bytes.
    EXPECT_EQ(fixtures::ReadBytes(cli.music + "/HVRFileG00001.ogg"), fixtures::ReadBytes(near));
}

// Puts a plain file where the folder of measurements belongs. The build must still measure and
// raise the track, and say that it worked without the cache.
TEST(LoudnessCli, AnUnusableCacheMeansMeasuringWithoutIt) {
    Cli cli;
    const std::string track = cli.dir.Join("u.mp3");
    fs::copy_file(MakeTrack(kSources[0], -11), track);
    // Only the parent folders are made, so that the file can take the folder's own name.
    fs::create_directories(fs::path(MeasurementsOf(cli)).parent_path());
    fixtures::WriteBytes(MeasurementsOf(cli), "not a folder");
    // The second run must measure again, as the first had nowhere to keep its result.
    for (int run = 0; run < 2; ++run) {
        const Outcome build = cli.Run(Args(cli, {"--even-loudness", "--debug"}, {track}));
        ASSERT_EQ(build.status, 0) << build.out << build.err;
        EXPECT_NE(build.out.find("# Measured without the cache: "), std::string::npos) << build.out;
        EXPECT_NE(build.out.find("# Loudness measured: 1, from the cache: 0\n"), std::string::npos) << build.out;
        EXPECT_NE(LoudnessLine(build.out, "u.mp3").find(", raised by "), std::string::npos) << build.out;
    }
    // The file in the way must be neither removed nor overwritten.
    EXPECT_EQ(fixtures::ReadBytes(MeasurementsOf(cli)), "not a folder");
}

}  // namespace

// A track the build leaves out (VBR, too large) is not measured; taken, it is.
TEST(LoudnessCli, OnlyTheTracksTheBuildTakesAreMeasured) {
    // One set of options and the debug line it must lead to, with its newline.
    struct Case {
        const char* label;
        std::vector<std::string> options;
        const char* measured;
    };
    // The two plain tracks are always measured, which gives 2. Each option lets in one more track,
    // so either alone gives 3 and both together 4.
    const std::vector<Case> cases = {
        {"VBR and large left out", {}, "# Loudness measured: 2, from the cache: 0\n"},
        {"VBR taken", {"--allow-vbr"}, "# Loudness measured: 3, from the cache: 0\n"},
        {"large taken", {"--max-size-mb", "512"}, "# Loudness measured: 3, from the cache: 0\n"},
        {"both taken", {"--allow-vbr", "--max-size-mb", "512"}, "# Loudness measured: 4, from the cache: 0\n"},
    };
    // Made once outside the loop, because the cases need the same two files and encoding five
    // minutes of music takes time.
    fixtures::TempDir made;
    // Four seconds keep the VBR file far below the size limit, so its bit rate is the only reason
    // to leave it out.
    WriteMusic(made.Join("vbr.wav"), -11, 44100, 2, 4);
    RunTool({"lame", "--silent", "-V", "2", made.Join("vbr.wav"), made.Join("vbr.mp3")});
    // Over the default size limit of 10 MB: five minutes at 320 kbit/s.
    WriteMusic(made.Join("long.wav"), -11, 44100, 2, 300);
    // 300 s * 320000 bit/s / 8 = 12,000,000 bytes, which is over the limit whether a megabyte is
    // counted as 1000 * 1000 or 1024 * 1024 bytes.
    RunTool({"lame", "--silent", "-b", "320", made.Join("long.wav"), made.Join("large.mp3")});
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        // A new Cli for each case starts with no kept measurements, so every track taken counts as
        // measured and none as coming from the cache.
        Cli cli;
        std::vector<std::string> paths;
        for (const char* name : {"a.mp3", "b.mp3", "vbr.mp3", "large.mp3"}) {
            paths.push_back(cli.dir.Join(name));
            // A name of five characters is a.mp3 or b.mp3, which get the ordinary track; the
            // longer names are those of the files made above. The two ordinary tracks have the
            // same bytes and still count as two measurements.
            fs::copy_file(std::string(name).size() == 5 ? MakeTrack(kSources[0], -11) : made.Join(name), paths.back());
        }
        std::vector<std::string> options = {"--even-loudness", "--debug"};
        options.insert(options.end(), test.options.begin(), test.options.end());
        const Outcome run = cli.Run(Args(cli, options, paths));
        EXPECT_NE(run.out.find(test.measured), std::string::npos) << run.out;
    }
}
