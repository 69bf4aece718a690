// What the probe reads of real sources, the bit rate their copies get, and
// the reasons it gives for files that hold no audio it can read.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "convert/AudioFixtures.h"
#include "convert/AudioProbe.h"
#include "convert/ConvertedBitRate.h"
#include "support/Fixtures.h"

namespace harvola {
namespace {

using convertfixtures::SourceKind;

// One source and what the probe must say of it. The label becomes part of the test's name, so it
// has to be unique and made of letters, digits or underscores.
struct ProbeCase {
    const char* label;
    SourceKind kind;
    const char* name;
    const char* codec;
    int sampleRate;
    int channels;
    bool lossless;
    int averageKbps;    // what the encoder was asked for, or gave (lame -V 2, checked by hand)
    int tolerance;
    int preferredKbps;  // 0: near a step, left unchecked
};

// Three seconds: a Vorbis file's headers alone add 13 kbit/s to its size
// over its length, an ASF file's 19; the average is the audio's own.
const ProbeCase kProbeCases[] = {
    {"Flac", SourceKind::Flac, "a.flac", "flac", 44100, 2, true, 0, 0, 256},
    {"Wav", SourceKind::Wav, "a.wav", "pcm_s16le", 44100, 2, true, 0, 0, 256},
    {"Alac", SourceKind::Alac, "a.m4a", "alac", 44100, 2, true, 0, 0, 256},
    {"Aac", SourceKind::Aac, "a.m4a", "aac", 44100, 2, false, 128, 6, 0},
    {"Opus", SourceKind::Opus, "a.opus", "opus", 48000, 2, false, 96, 3, 128},
    {"Mp3V2", SourceKind::Mp3V2, "a.mp3", "mp3", 44100, 2, false, 185, 2, 192},
    {"Mp3Abr", SourceKind::Mp3Abr, "a.mp3", "mp3", 44100, 2, false, 160, 6, 160},
    {"MonoWav22k", SourceKind::MonoWav22k, "a.wav", "pcm_s16le", 22050, 1, true, 0, 0, 256},
    {"SurroundFlac", SourceKind::SurroundFlac, "a.flac", "flac", 48000, 6, true, 0, 0, 256},
    {"Vorbis", SourceKind::Vorbis, "a.ogg", "vorbis", 44100, 2, false, 160, 10, 0},
    {"Wma", SourceKind::Wma, "a.wma", "wmav2", 44100, 2, false, 160, 3, 160},
    {"Aiff", SourceKind::Aiff, "a.aiff", "pcm_s16be", 44100, 2, true, 0, 0, 256},
    {"AacWithCover", SourceKind::AacWithCover, "a.m4a", "aac", 44100, 2, false, 128, 6, 0},
};

// Holds no state of its own; it only ties the tests below to the table.
class AudioProbe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(AudioProbe, ReadsTheStreamAndItsAverageBitRate) {
    const ProbeCase& test = GetParam();
    fixtures::TempDir dir;
    const std::string path = convertfixtures::MakeSource(dir, test.kind, test.name);
    const ProbeOutcome outcome = ProbeAudio(path);
    // An assertion rather than an expectation, because the next line dereferences the outcome.
    ASSERT_TRUE(outcome.has_value()) << convertfixtures::FailureText(outcome);
    const SourceAudio& audio = *outcome;
    EXPECT_EQ(audio.codec, test.codec);
    EXPECT_EQ(audio.sampleRate, test.sampleRate);
    EXPECT_EQ(audio.channels, test.channels);
    EXPECT_EQ(audio.lossless, test.lossless);
    // Lossy codecs work in whole frames, and one MP3 frame at 44.1 kHz already lasts 1152 / 44100
    // = 26 ms, so the length need not be exactly 3 s.
    EXPECT_NEAR(audio.seconds, 3.0, 0.05);
    // The lossless rows have 0 with tolerance 0, so there the probe must report exactly 0.
    EXPECT_NEAR(audio.averageKbps, test.averageKbps, test.tolerance);
    // AAC at 128 with tolerance 6 may measure 127 or 129, which would call for 128 or 160; such
    // rows leave the choice to the table of plain numbers below.
    if (test.preferredKbps != 0) {
        EXPECT_EQ(PreferredBitRate(audio), test.preferredKbps);
    }
}

// The label replaces the running index, so a failure names the kind of source.
INSTANTIATE_TEST_SUITE_P(EveryKind, AudioProbe, ::testing::ValuesIn(kProbeCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The pairs 128 and 129, 192 and 193 pin the edges: a source exactly on a step keeps it, one more
// goes up. 0 stands for an unknown average and gets 256, which is also the ceiling for 320.
TEST(ConvertedBitRate, TheLowestStepNotBelowTheSourceAndTheHighestWithoutOne) {
    const struct {
        int averageKbps;
        bool lossless;
        int preferred;
    } cases[] = {{0, true, 256},    {0, false, 256},   {32, false, 128},  {96, false, 128}, {128, false, 128},
                 {129, false, 160}, {185, false, 192}, {192, false, 192}, {193, false, 224}, {250, false, 256},
                 {256, false, 256}, {320, false, 256}, {900, true, 256}};
    for (const auto& test : cases) {
        SourceAudio source;
        source.averageKbps = test.averageKbps;
        source.lossless = test.lossless;
        EXPECT_EQ(PreferredBitRate(source), test.preferred) << test.averageKbps << (test.lossless ? " lossless" : "");
    }
}

TEST(ConvertedBitRate, ALongTrackStepsDownUntilItFitsAndOneThatNeverFitsGetsNone) {
    SourceAudio flac;
    flac.lossless = true;
    flac.seconds = 1800;  // half an hour: 57.6 MB at 256 kbit/s
    // Limits are taken from ConvertedSize to hit the boundary exactly: a size equal to the limit
    // fits, and one byte less forces the next step down.
    EXPECT_EQ(FittingBitRate(flac, ConvertedSize(flac.seconds, 256)), 256);
    EXPECT_EQ(FittingBitRate(flac, ConvertedSize(flac.seconds, 256) - 1), 224);
    // 48 MiB is 50331648 bytes, just short of the 50400000 that 1800 s need at 224 kbit/s; at 192
    // they need about 43.2 million.
    EXPECT_EQ(FittingBitRate(flac, 48u << 20), 192) << "224 kbit/s needs 50.4 MB";
    EXPECT_EQ(FittingBitRate(flac, ConvertedSize(flac.seconds, 160)), 160);
    EXPECT_EQ(FittingBitRate(flac, ConvertedSize(flac.seconds, 128)), 128);
    // Below the lowest step the answer is 0, which means no copy, not a rate.
    EXPECT_EQ(FittingBitRate(flac, ConvertedSize(flac.seconds, 128) - 1), 0);
    EXPECT_EQ(FittingBitRate(flac, 0), 0);

    SourceAudio opus;
    // 150 rounds up to the 160 step. Plenty of room does not raise it, while too little lowers it
    // to 128, even below the source's own rate.
    opus.averageKbps = 150;
    opus.seconds = 200;
    EXPECT_EQ(FittingBitRate(opus, 512u << 20), 160) << "never above the preferred rate";
    EXPECT_EQ(FittingBitRate(opus, ConvertedSize(opus.seconds, 160) - 1), 128);
}

TEST(ConvertedBitRate, TheSizeIsWholeFramesAtTheRate) {
    // 10 s: 441000 samples and the encoder's 576 in 1152-sample frames
    // (384), one more for the decoder's delay: 385 frames of 626.9 bytes
    // on average at 192 kbit/s, rounded up.
    EXPECT_EQ(ConvertedSize(10.0, 192), 241372u);
    // The 576 samples fill one frame and the decoder's delay adds another: 2 * 417.96 bytes,
    // rounded up.
    EXPECT_EQ(ConvertedSize(0, 128), 836u) << "the two delays' frames alone";
    EXPECT_LT(ConvertedSize(10.0, 128), ConvertedSize(10.0, 160));
    // An hour is 137812.5 frames; with the delays it comes to 137814. The surplus of one and a
    // half frames of 835.9 bytes is about 1254, within the 2000 allowed.
    EXPECT_NEAR(double(ConvertedSize(3600.0, 256)), 3600.0 * 256000 / 8, 2000.0);
}

// make creates the source in the folder it is given and returns its path, which need not exist.
// reason is compared word for word.
struct BadSource {
    const char* label;
    std::function<std::string(const fixtures::TempDir&)> make;
    const char* reason;
};

TEST(AudioProbeFailure, FilesWithoutReadableAudioGiveTheReason) {
    const BadSource cases[] = {
        {"text named .m4a",
         [](const fixtures::TempDir& dir) {
             fixtures::WriteBytes(dir.Join("notes.m4a"), "These are my notes, not a song.\n");
             return dir.Join("notes.m4a");
         },
         "Invalid data found when processing input"},
        {"empty .opus",
         [](const fixtures::TempDir& dir) {
             fixtures::WriteBytes(dir.Join("empty.opus"), "");
             return dir.Join("empty.opus");
         },
         "Invalid data found when processing input"},
        {"FLAC without its stream header",
         [](const fixtures::TempDir& dir) {
             const std::string path = convertfixtures::MakeSource(dir, SourceKind::Flac, "cut.flac");
             // Keeps the name and the leading marker of a FLAC file but replaces its first 8192
             // bytes, so recognising the format is not enough. The old bytes are read before the
             // file is overwritten, as arguments are evaluated first. The source must be at least
             // 8192 bytes long, or substr throws.
             fixtures::WriteBytes(path, "fLaC" + std::string(200, '\0') + fixtures::ReadBytes(path).substr(8192));
             return path;
         },
         "Invalid data found when processing input"},
        {"missing",
         [](const fixtures::TempDir& dir) { return dir.Join("gone.flac"); },
         "No such file or directory"},
        {"folder",
         [](const fixtures::TempDir& dir) {
             // Named like a track, so the extension cannot be what gives it away.
             std::filesystem::create_directory(dir.Join("album.flac"));
             return dir.Join("album.flac");
         },
         "Is a directory"},
#ifndef _WIN32
        {"FIFO, which must not be waited on",
         [](const fixtures::TempDir& dir) {
             ::mkfifo(dir.Join("pipe.flac").c_str(), 0600);
             // A plain open for reading blocks until a writer appears, and none does here: a probe
             // that opened the path without looking first would hang the test.
             return dir.Join("pipe.flac");
         },
         "it is not a regular file"},
#endif
    };
    for (const BadSource& test : cases) {
        fixtures::TempDir dir;
        const ProbeOutcome outcome = ProbeAudio(test.make(dir));
        // Expectations, not assertions, so one wrong case does not hide the rest.
        EXPECT_FALSE(outcome.has_value()) << test.label;
        EXPECT_EQ(convertfixtures::FailureText(outcome), test.reason) << test.label;
    }
}

}  // namespace
}  // namespace harvola
