// Loudness and true peak of real encoder output, against FFmpeg's own EBU
// R128 meter (its ebur128 filter) on the same files; the outcomes that are
// no number; and the gain a track gets from what was measured.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "convert/AudioFixtures.h"
#include "convert/LoudnessGain.h"
#include "convert/TrackLoudness.h"
#include "support/Fixtures.h"
#include "support/Process.h"

namespace harvola {
namespace {

namespace fs = std::filesystem;
using convertfixtures::MadeOnce;
using convertfixtures::RunTool;
using convertfixtures::WriteMusic;

enum class Encoding { Mp3Stereo, Mp3Joint, Mp3Mono, Mp3Mpeg2, Mp3Crc, Flac, Vorbis, Vorbis48k };

struct Encoded {
    const char* extension;
    int rate;
    int channels;
    bool mp3;
};

Encoded Facts(Encoding encoding) {
    switch (encoding) {
    case Encoding::Mp3Stereo: return {".mp3", 44100, 2, true};
    case Encoding::Mp3Joint: return {".mp3", 44100, 2, true};
    case Encoding::Mp3Mono: return {".mp3", 44100, 1, true};
    case Encoding::Mp3Mpeg2: return {".mp3", 22050, 2, true};
    case Encoding::Mp3Crc: return {".mp3", 44100, 2, true};
    case Encoding::Flac: return {".flac", 44100, 2, false};
    case Encoding::Vorbis: return {".ogg", 44100, 2, false};
    case Encoding::Vorbis48k: return {".ogg", 48000, 2, false};
    }
    return {};
}

std::vector<std::string> Encoder(Encoding encoding, const std::string& wav, const std::string& out) {
    switch (encoding) {
    case Encoding::Mp3Stereo: return {"lame", "--silent", "-b", "192", "-m", "s", wav, out};
    case Encoding::Mp3Joint: return {"lame", "--silent", "-b", "128", "-m", "j", wav, out};
    case Encoding::Mp3Mono: return {"lame", "--silent", "-b", "64", "-m", "m", wav, out};
    case Encoding::Mp3Mpeg2: return {"lame", "--silent", "-b", "64", wav, out};
    case Encoding::Mp3Crc: return {"lame", "--silent", "-b", "320", "-p", wav, out};
    case Encoding::Flac: return {"flac", "--silent", "-o", out, wav};
    case Encoding::Vorbis:
    case Encoding::Vorbis48k: return {"oggenc", "-Q", "-q", "5", "-o", out, wav};
    }
    return {};
}

std::string MakeMusic(Encoding encoding, double volumeDb, double seconds = 8) {
    const Encoded facts = Facts(encoding);
    const std::string key = "loudness-" + std::to_string(int(encoding)) + "-" + std::to_string(std::lround(volumeDb)) +
                            "-" + std::to_string(std::lround(seconds * 1000));
    return MadeOnce(key, facts.extension, [&](const fixtures::TempDir& work, const std::string& out) {
        const std::string wav = work.Join("music.wav");
        WriteMusic(wav, volumeDb, facts.rate, facts.channels, seconds);
        RunTool(Encoder(encoding, wav, out));
    });
}

struct Reference {
    double lufs = NAN;
    double samplePeakDb = NAN;
    double truePeakDb = NAN;
};

// The summary FFmpeg's meter prints at the end (its lines per frame go to
// the verbose log): "I: -18.0 LUFS" and, under
// "True peak:", "Peak: -1.2 dBFS".
// With asConverted, FFmpeg meters what a conversion encodes: the audio
// resampled to 44.1 kHz and held within full scale (16-bit samples clip).
Reference MeasureWithFfmpeg(const std::string& path, bool asConverted) {
    fixtures::TempDir dir;
    const std::string chain = std::string(asConverted ? "aresample=44100,aformat=sample_fmts=s16," : "") +
                              "ebur128=peak=sample+true:framelog=verbose";
    const fixtures::ProcessOutcome run =
        fixtures::RunProgram("/usr/bin/ffmpeg",
                             {"-nostats", "-hide_banner", "-i", path, "-af", chain, "-f",
                              "null", "-"},
                             dir.Path(), dir.Path(), dir.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    Reference reference;
    const size_t summary = run.err.rfind("Summary:");
    EXPECT_NE(summary, std::string::npos) << run.err;
    if (summary == std::string::npos) return reference;
    const std::string text = run.err.substr(summary);
    const size_t integrated = text.find("I:");
    const size_t samplePeak = text.find("Peak:", text.find("Sample peak:"));
    const size_t truePeak = text.find("Peak:", text.find("True peak:"));
    if (integrated != std::string::npos) reference.lufs = std::stod(text.substr(integrated + 2));
    if (samplePeak != std::string::npos) reference.samplePeakDb = std::stod(text.substr(samplePeak + 5));
    if (truePeak != std::string::npos) reference.truePeakDb = std::stod(text.substr(truePeak + 5));
    return reference;
}

TrackLoudness Measured(const LoudnessResult& result) {
    if (const auto* failure = std::get_if<LoudnessFailure>(&result)) {
        ADD_FAILURE() << "not measured: " << failure->reason;
        return {};
    }
    return std::get<TrackLoudness>(result);
}

LoudnessDecoder DecoderFor(const std::string& path) {
    return fs::path(path).extension() == ".mp3" ? LoudnessDecoder::Mpg123 : LoudnessDecoder::Ffmpeg;
}

struct AccuracyCase {
    const char* label;
    Encoding encoding;
    double volumeDb;  // -13, -1, 5 and 11 give about -30, -18, -12 and -6 LUFS
};

const AccuracyCase kAccuracyCases[] = {
    {"Mp3StereoAt30", Encoding::Mp3Stereo, -13}, {"Mp3StereoAt6", Encoding::Mp3Stereo, 11},
    {"Mp3JointAt18", Encoding::Mp3Joint, -1},    {"Mp3JointAt12", Encoding::Mp3Joint, 5},
    {"Mp3MonoAt30", Encoding::Mp3Mono, -13},     {"Mp3MonoAt12", Encoding::Mp3Mono, 5},
    {"Mp3Mpeg2At18", Encoding::Mp3Mpeg2, -1},    {"Mp3Mpeg2At6", Encoding::Mp3Mpeg2, 11},
    {"Mp3CrcAt12", Encoding::Mp3Crc, 5},         {"FlacAt30", Encoding::Flac, -13},
    {"FlacAt6", Encoding::Flac, 11},             {"VorbisAt18", Encoding::Vorbis, -1},
    {"VorbisAt6", Encoding::Vorbis, 11},         {"Vorbis48kAt12", Encoding::Vorbis48k, 5},
    {"Vorbis48kAt6", Encoding::Vorbis48k, 11},
};

class LoudnessAccuracy : public ::testing::TestWithParam<AccuracyCase> {};

// FFmpeg prints a tenth: 0.15 LU is its rounding and 0.1 LU of our own.
// The true peak of an MP3 or Vorbis file depends on the decoder a little.
// Other formats are metered as they are converted: at 44.1 kHz, which moves
// the true peak of the 48 kHz Vorbis by less than 0.05 dB, and within full
// scale, which lowers that of the loudest one by 0.5 dB, as in its copy.
TEST_P(LoudnessAccuracy, AgreesWithFfmpegsMeter) {
    const std::string path = MakeMusic(GetParam().encoding, GetParam().volumeDb);
    const Reference reference = MeasureWithFfmpeg(path, !Facts(GetParam().encoding).mp3);
    const TrackLoudness loudness = Measured(MeasureTrackLoudness(path, DecoderFor(path)));
    ASSERT_EQ(loudness.outcome, TrackLoudness::Outcome::Measured);
    EXPECT_NEAR(loudness.integratedLufs, reference.lufs, 0.15);
    EXPECT_NEAR(loudness.truePeakDb, reference.truePeakDb, 0.3);
    EXPECT_NEAR(loudness.samplePeakDb, reference.samplePeakDb, 0.3);
    EXPECT_LE(loudness.samplePeakDb, loudness.truePeakDb + 0.01);
    EXPECT_NEAR(loudness.seconds, 8.0, 0.03);
    // Without the true peak the rest is the same measurement.
    const TrackLoudness sampleOnly =
        Measured(MeasureTrackLoudness(path, DecoderFor(path), {}, PeakMetering::SamplePeak));
    EXPECT_EQ(sampleOnly.integratedLufs, loudness.integratedLufs);
    EXPECT_EQ(sampleOnly.samplePeakDb, loudness.samplePeakDb);
    EXPECT_TRUE(std::isnan(sampleOnly.truePeakDb));
    std::printf("%-14s ours %7.2f LUFS %6.2f dBTP %6.2f dBFS, FFmpeg's %6.1f LUFS %5.1f dBTP %5.1f dBFS\n",
                GetParam().label, loudness.integratedLufs, loudness.truePeakDb, loudness.samplePeakDb, reference.lufs,
                reference.truePeakDb, reference.samplePeakDb);
}

INSTANTIATE_TEST_SUITE_P(Tracks, LoudnessAccuracy, ::testing::ValuesIn(kAccuracyCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The levels span what the option must even out, and stay apart: a meter
// that ignored the audio would fail above already.
TEST(TrackLoudness, LevelsFromMinus30ToMinus6LufsAreTold) {
    const double quiet = Measured(MeasureTrackLoudness(MakeMusic(Encoding::Flac, -13), LoudnessDecoder::Ffmpeg))
                             .integratedLufs;
    const double loud = Measured(MeasureTrackLoudness(MakeMusic(Encoding::Flac, 11), LoudnessDecoder::Ffmpeg))
                            .integratedLufs;
    EXPECT_NEAR(quiet, -30, 1.5);
    EXPECT_NEAR(loud, -6, 1.5);
}

std::string Made(const std::string& key, const std::string& extension, const std::vector<std::string>& ffmpegSource,
                 const std::vector<std::string>& encoder) {
    return MadeOnce(key, extension, [&](const fixtures::TempDir& work, const std::string& out) {
        const std::string wav = work.Join("signal.wav");
        std::vector<std::string> make = {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i"};
        make.insert(make.end(), ffmpegSource.begin(), ffmpegSource.end());
        make.insert(make.end(), {"-c:a", "pcm_s16le", "-ac", "2", wav});
        RunTool(make);
        std::vector<std::string> encode = encoder;
        for (auto& arg : encode) arg = arg == "IN" ? wav : arg == "OUT" ? out : arg;
        RunTool(encode);
    });
}

struct OutcomeCase {
    const char* label;
    const char* source;  // a lavfi graph
    const char* extension;
    TrackLoudness::Outcome outcome;
};

const OutcomeCase kOutcomeCases[] = {
    {"SilentMp3", "anullsrc=r=44100:cl=stereo:d=5", ".mp3", TrackLoudness::Outcome::Silent},
    {"SilentFlac", "anullsrc=r=44100:cl=stereo:d=5", ".flac", TrackLoudness::Outcome::Silent},
    // Noise at -80 dBFS: every block is under the gate, yet it is no digital silence.
    {"BelowTheGateMp3", "anoisesrc=d=5:r=44100:a=0.0001:s=3", ".mp3", TrackLoudness::Outcome::Silent},
    {"ShortMp3", "sine=f=1000:r=44100:d=0.3", ".mp3", TrackLoudness::Outcome::TooShort},
    {"ShortFlac", "sine=f=1000:r=44100:d=0.3", ".flac", TrackLoudness::Outcome::TooShort},
};

class LoudnessOutcome : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(LoudnessOutcome, IsToldAsSuchNotAsANumber) {
    const OutcomeCase& test = GetParam();
    const bool mp3 = std::string(test.extension) == ".mp3";
    const std::vector<std::string> encoder = mp3 ? std::vector<std::string>{"lame", "--silent", "-b", "128", "IN", "OUT"}
                                                 : std::vector<std::string>{"flac", "--silent", "-o", "OUT", "IN"};
    const std::string path = Made(std::string("outcome-") + test.label, test.extension, {test.source}, encoder);
    const TrackLoudness loudness = Measured(MeasureTrackLoudness(path, DecoderFor(path)));
    EXPECT_EQ(loudness.outcome, test.outcome);
}

INSTANTIATE_TEST_SUITE_P(Tracks, LoudnessOutcome, ::testing::ValuesIn(kOutcomeCases),
                         [](const auto& info) { return std::string(info.param.label); });

std::string CopyPrefix(const std::string& from, const fixtures::TempDir& dir, const std::string& name, double share) {
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string path = dir.Join(name);
    std::ofstream(path, std::ios::binary) << bytes.substr(0, size_t(double(bytes.size()) * share));
    return path;
}

std::string Garbage(const fixtures::TempDir& dir, const std::string& name) {
    std::mt19937 random(29);
    std::string bytes(200000, '\0');
    for (char& byte : bytes) byte = char(random());
    const std::string path = dir.Join(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string FailureOf(const LoudnessResult& result) {
    const auto* failure = std::get_if<LoudnessFailure>(&result);
    if (failure == nullptr) return {};
    EXPECT_EQ(failure->kind, LoudnessFailure::Kind::Unreadable);
    EXPECT_FALSE(failure->reason.empty());
    return failure->reason.empty() ? "(no reason)" : failure->reason;
}

// The MP3's info frame states its length; the FLAC's stream header too.
TEST(TrackLoudness, AFileCutShortFailsWithTheReason) {
    fixtures::TempDir dir;
    const std::string mp3 = CopyPrefix(MakeMusic(Encoding::Mp3Stereo, -1), dir, "cut.mp3", 0.5);
    const std::string flac = CopyPrefix(MakeMusic(Encoding::Flac, -1), dir, "cut.flac", 0.5);
    EXPECT_NE(FailureOf(MeasureTrackLoudness(mp3, LoudnessDecoder::Mpg123)).find("ends after 4.0 s of the 8.0 s"),
              std::string::npos);
    EXPECT_NE(FailureOf(MeasureTrackLoudness(flac, LoudnessDecoder::Ffmpeg)), "");
}

TEST(TrackLoudness, GarbageAndMissingFilesFailWithTheReason) {
    fixtures::TempDir dir;
    const std::string garbage = Garbage(dir, "noise.mp3");
    EXPECT_NE(FailureOf(MeasureTrackLoudness(garbage, LoudnessDecoder::Mpg123)), "");
    EXPECT_NE(FailureOf(MeasureTrackLoudness(garbage, LoudnessDecoder::Ffmpeg)), "");
    const std::string missing = dir.Join("missing.mp3");
    for (LoudnessDecoder decoder : {LoudnessDecoder::Mpg123, LoudnessDecoder::Ffmpeg}) {
        EXPECT_NE(FailureOf(MeasureTrackLoudness(missing, decoder)).find("No such file"), std::string::npos);
        EXPECT_NE(FailureOf(MeasureTrackLoudness(dir.Path(), decoder)), "");
    }
}

TEST(TrackLoudness, AStopRequestEndsTheMeasuring) {
    for (const std::string& path : {MakeMusic(Encoding::Mp3Stereo, -1), MakeMusic(Encoding::Flac, -1)}) {
        int asked = 0;
        const LoudnessResult result = MeasureTrackLoudness(path, DecoderFor(path), [&] { return ++asked > 2; });
        const auto* failure = std::get_if<LoudnessFailure>(&result);
        ASSERT_NE(failure, nullptr) << path;
        EXPECT_EQ(failure->kind, LoudnessFailure::Kind::Stopped);
        EXPECT_EQ(asked, 3);
    }
}

struct GainCase {
    double target, loudness, truePeak;
    double gain;
    bool heldBack;
    int steps;
    bool stepsHeldBack;
};

// 1.505 dB a step; the ceiling is -1 dBTP.
const GainCase kGainCases[] = {
    {-18, -18.0, -10.0, 0.0, false, 0, false},     // at the target
    {-18, -9.6, -0.2, -8.4, false, -6, false},     // lowered: 8.4 dB is 5.6 steps, nearest 6
    {-18, -25.0, -12.0, 7.0, false, 5, false},     // raised: 4.65 steps, nearest 5 (7.5 dB) under the ceiling at 11
    {-18, -25.0, -4.0, 3.0, true, 1, true},        // the peak allows 3 dB: 2 steps would be 3.01
    {-18, -25.0, -4.02, 3.02, true, 2, true},      // ... and 3.02 dB takes 2 steps
    {-18, -18.7, -20.0, 0.7, false, 0, false},     // under half a step: copied as it is
    {-18, -18.8, -20.0, 0.8, false, 1, false},     // over half a step: one step
    {-18, -17.3, -20.0, -0.7, false, 0, false},
    {-18, -18.0, -0.5, -0.5, true, 0, false},      // its own peak passes the ceiling by less than half a step
    {-18, -18.0, 0.5, -1.5, true, -1, true},       // ... by 1.5 dB: one step down, to -1.005 dBTP
    {-18, -30.0, -1.0, 0.0, true, 0, true},        // the peak is at the ceiling already
    {-10, -30.0, -30.0, 20.0, false, 13, false},   // the loudest target
    {-30, -6.0, 0.0, -24.0, false, -16, false},    // the quietest target
    {-18, -40.0, -25.0, 22.0, false, 15, false},   // 14.6 steps, 22.58 dB, peak -2.4 dBTP
    {-18, -40.0, -22.9, 21.9, true, 14, true},     // the peak holds it to 21.9 dB: 14 steps, 21.07 dB
};

TEST(LoudnessGain, TheTargetUnderThePeakCeilingInDbAndInMp3Steps) {
    for (const GainCase& test : kGainCases) {
        SCOPED_TRACE(testing::Message() << "target " << test.target << ", loudness " << test.loudness << ", peak "
                                        << test.truePeak);
        const harvola::LoudnessGain gain = DecideLoudnessGain(test.target, test.loudness, test.truePeak);
        EXPECT_NEAR(gain.gainDb, test.gain, 1e-9);
        EXPECT_EQ(gain.heldBackByPeak, test.heldBack);
        const Mp3GainSteps steps = DecideMp3GainSteps(test.target, test.loudness, test.truePeak);
        EXPECT_EQ(steps.steps, test.steps);
        EXPECT_EQ(steps.heldBackByPeak, test.stepsHeldBack);
        // Whatever the rounding, a copy made louder stays under the ceiling.
        if (steps.steps > 0) {
            EXPECT_LE(test.truePeak + steps.GainDb(), kPeakCeilingDb + 1e-9);
        }
    }
}

TEST(LoudnessGain, AStepIsAQuarterPowerOfTwo) {
    EXPECT_NEAR(std::pow(10.0, kMp3GainStepDb / 20), std::pow(2.0, 0.25), 1e-12);
    EXPECT_TRUE(IsLoudnessTargetInRange(kDefaultLoudnessTarget));
    EXPECT_TRUE(IsLoudnessTargetInRange(-30) && IsLoudnessTargetInRange(-10));
    EXPECT_FALSE(IsLoudnessTargetInRange(-30.1) || IsLoudnessTargetInRange(-9.9));
}

}  // namespace
}  // namespace harvola
