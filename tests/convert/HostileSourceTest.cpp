// Sources whose headers or samples lie: every claim no real audio makes is
// refused with its reason before anything is decoded, on both sides of
// each bound; samples that are no numbers or far beyond full scale are
// clipped as a player clips them; a copy is checked frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "convert/AudioFixtures.h"
#include "convert/AudioProbe.h"
#include "convert/CbrFrameCheck.h"
#include "convert/FullScale.h"
#include "convert/HostileFiles.h"
#include "convert/Mp3Conversion.h"
#include "convert/Mp3Encoder.h"
#include "convert/StreamLimits.h"
#include "platform/File.h"
#include "support/Fixtures.h"

namespace harvola {
namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A minute of plain 16-bit stereo that passes every bound, from which each case departs.
StreamFacts RealFacts() {
    StreamFacts facts;
    facts.sampleRate = 44100;
    facts.channels = 2;
    facts.frameSamples = 4096;
    facts.blockBytes = 4;
    facts.seconds = 60;
    facts.bitsPerSample = 16;
    // Exactly the PCM data, 10584000 bytes with nothing added for a header, so that the cases
    // taking off 4096 and 4097 bytes fall on either side of the slack.
    facts.fileSize = 44100 * 4 * 60;
    return facts;
}

// Cases mostly come in pairs, the last value taken and the first one refused, so a bound moved by
// one in either direction fails here. The length that is no number has its own case because every
// ordered comparison with NaN is false, which lets it slip past a plain test for too long.
TEST(StreamLimits, EveryBoundTakesItsLastRealValueAndRefusesTheNext) {
    const struct {
        const char* label;
        // Changes one fact, and a second one where the first would also run into the file size
        // bound. 768000 Hz is about 17.4 times 44100, so the file grows 20 times; 32 channels are
        // 16 times two, so it grows 16 times. Setting bitsPerSample to 0 makes the stream a
        // compressed one, whose length says nothing about its size.
        std::function<void(StreamFacts&)> change;
        // True when ImpossibleFact has to find nothing wrong.
        bool real;
    } cases[] = {
        {"lowest rate", [](StreamFacts& f) { f.sampleRate = kLowestSampleRate; }, true},
        {"below it", [](StreamFacts& f) { f.sampleRate = kLowestSampleRate - 1; }, false},
        {"no rate", [](StreamFacts& f) { f.sampleRate = 0; }, false},
        {"highest rate", [](StreamFacts& f) { f.sampleRate = kHighestSampleRate; f.fileSize *= 20; }, true},
        {"above it", [](StreamFacts& f) { f.sampleRate = kHighestSampleRate + 1; f.fileSize *= 20; }, false},
        {"one channel", [](StreamFacts& f) { f.channels = 1; }, true},
        {"none", [](StreamFacts& f) { f.channels = 0; }, false},
        {"most channels", [](StreamFacts& f) { f.channels = kMostChannels; f.fileSize *= 16; }, true},
        {"one more", [](StreamFacts& f) { f.channels = kMostChannels + 1; f.fileSize *= 17; }, false},
        {"largest frame", [](StreamFacts& f) { f.frameSamples = kLargestFrameSamples; }, true},
        {"a larger one", [](StreamFacts& f) { f.frameSamples = kLargestFrameSamples + 1; }, false},
        {"frame size unknown", [](StreamFacts& f) { f.frameSamples = 0; }, true},
        {"largest block", [](StreamFacts& f) { f.blockBytes = kLargestBlockBytes; }, true},
        {"a larger one", [](StreamFacts& f) { f.blockBytes = kLargestBlockBytes + 1; }, false},
        {"a day", [](StreamFacts& f) { f.seconds = kLongestSeconds; f.bitsPerSample = 0; }, true},
        {"longer", [](StreamFacts& f) { f.seconds = kLongestSeconds + 1; f.bitsPerSample = 0; }, false},
        {"no length stated", [](StreamFacts& f) { f.seconds = 0; }, true},
        {"a length that is no number", [](StreamFacts& f) { f.seconds = std::nan(""); }, false},
        {"PCM filling its file and the slack", [](StreamFacts& f) { f.fileSize -= 4096; }, true},
        {"PCM a byte beyond", [](StreamFacts& f) { f.fileSize -= 4097; }, false},
        {"a compressed stream in a small file", [](StreamFacts& f) { f.bitsPerSample = 0; f.fileSize = 1000; }, true},
    };
    for (const auto& test : cases) {
        // Fresh facts for each case, so that no change carries over into the next.
        StreamFacts facts = RealFacts();
        test.change(facts);
        const std::optional<std::string> reason = ImpossibleFact(facts);
        // A reason means refusal, so its absence is compared with real; the text is printed to
        // show which bound spoke up.
        EXPECT_EQ(!reason.has_value(), test.real) << test.label << ": " << reason.value_or("");
    }
}

// One file and what ProbeAudio has to say about it, where the cases above check the bounds on bare
// facts.
struct ProbeBound {
    const char* label;
    // Writes the file into the directory it is given and returns its path.
    std::function<std::string(const fixtures::TempDir&)> make;
    const char* reason;  // nullptr: the probe takes it
};

TEST(StreamLimitsInFiles, TheProbeRefusesAHeaderPastABoundAndTakesOneAtIt) {
    using namespace convertfixtures;
    // The reasons are compared word for word, numbers included. The 176454 bytes are one second of
    // 16-bit stereo, 176400, and 54 bytes of AIFF headers, so another layout from the encoder
    // would change the expected text. Two of the reasons, on invalid data and on memory, are error
    // texts that come up while the file is being opened, before a stated length can be judged.
    const ProbeBound cases[] = {
        {"AIFF at the lowest rate", [](const auto& dir) { return AiffClaiming(dir, "a.aiff", 4000, std::nullopt); },
         nullptr},
        {"AIFF below it", [](const auto& dir) { return AiffClaiming(dir, "a.aiff", 3999, std::nullopt); },
         "its sample rate of 3999 Hz is outside 4000 to 768000 Hz"},
        {"AIFF at the highest rate", [](const auto& dir) { return AiffClaiming(dir, "a.aiff", 768000, std::nullopt); },
         nullptr},
        {"AIFF above it", [](const auto& dir) { return AiffClaiming(dir, "a.aiff", 768001, std::nullopt); },
         "its sample rate of 768001 Hz is outside 4000 to 768000 Hz"},
        {"AIFF at 1 GHz", [](const auto& dir) { return AiffClaiming(dir, "a.aiff", 1e9, std::nullopt); },
         "its sample rate of 1000000000 Hz is outside 4000 to 768000 Hz"},
        {"AIFF stating what its file holds",
         [](const auto& dir) {
             // The first file is made only to learn its size. Stating other frames leaves that
             // size alone, so the second call can write over it with the count worked out from it.
             const std::string path = AiffClaiming(dir, "a.aiff", 44100, std::nullopt);
             // 176454 bytes allow 45137 frames, which need 180548 bytes, just within the 180550
             // that the file and its slack come to.
             return AiffClaiming(dir, "a.aiff", 44100, MostPcmFrames(fixtures::ReadBytes(path).size()));
         },
         nullptr},
        {"AIFF stating a frame more",
         [](const auto& dir) {
             const std::string path = AiffClaiming(dir, "a.aiff", 44100, std::nullopt);
             // 45138 frames need 180552 bytes, two too many. They last 1.02 s, which the reason
             // rounds to 1 s.
             return AiffClaiming(dir, "a.aiff", 44100, MostPcmFrames(fixtures::ReadBytes(path).size()) + 1);
         },
         "its stated length of 1 s needs more than the file's 176454 bytes"},
        {"AIFF stating 0xFFFFFFFF frames",
         [](const auto& dir) { return AiffClaiming(dir, "a.aiff", 44100, 0xFFFFFFFFu); },
         "Invalid data found when processing input"},
        {"AIFF stating 100,000,000 frames",
         [](const auto& dir) { return AiffClaiming(dir, "a.aiff", 44100, 100000000u); },
         "its stated length of 2268 s needs more than the file's 176454 bytes"},
        {"FLAC stating a day", [](const auto& dir) { return FlacClaiming(dir, "a.flac", 86400ull * 44100); },
         nullptr},
        {"FLAC stating a day and a second",
         [](const auto& dir) { return FlacClaiming(dir, "a.flac", 86401ull * 44100); },
         "its stated length of 86401 s is more than a day"},
        {"WAV of 32 channels", [](const auto& dir) { return WavClaimingChannels(dir, "a.wav", 32); }, nullptr},
        {"WAV of 33", [](const auto& dir) { return WavClaimingChannels(dir, "a.wav", 33); },
         "its 33 channels are outside 1 to 32"},
        // 2 GB of offsets, which FFmpeg may not allocate at once.
        {"M4A of 268 million chunks",
         [](const auto& dir) { return M4aClaimingChunks(dir, "a.m4a", 0x0FFFFFFFu); }, "Cannot allocate memory"},
        {"SDP named .aac", [](const auto& dir) { return SdpText(dir, "radio.aac"); },
         "its content is SDP, not a format that is converted"},
    };
    for (const ProbeBound& test : cases) {
        // Most cases reuse the same file name, so each gets an empty directory.
        fixtures::TempDir dir;
        const ProbeOutcome outcome = ProbeAudio(test.make(dir));
        if (test.reason == nullptr) {
            EXPECT_TRUE(outcome.has_value()) << test.label << ": " << convertfixtures::FailureText(outcome);
        } else {
            EXPECT_FALSE(outcome.has_value()) << test.label;
            // Being refused is not enough: a file turned away for another reason than the one
            // under test has to fail here.
            EXPECT_EQ(convertfixtures::FailureText(outcome), test.reason) << test.label;
        }
    }
}

// Converts source into a new file at copy and hands back the outcome for the caller to judge. The
// default of 256 kbit/s is the rate the float WAV test looks for in the finished copy.
ConvertOutcome ConvertFile(const std::string& source, const std::string& copy, int kbps = 256) {
    platform::Result<platform::File> out = platform::File::Open(copy, platform::File::Mode::NewWrite);
    // An EXPECT, since the ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(out.has_value());
    ConvertOutcome outcome = ConvertToMp3(source, kbps, *out, {});
    // Closed before returning, because callers go on to read the copy by its path.
    out->Close();
    return outcome;
}

TEST(StreamLimitsInFiles, AStreamEndingLongBeforeItsStatedLengthIsNoCopy) {
    fixtures::TempDir dir;
    // One second of audio, a day stated: the probe takes it, the decoding
    // finds it cut short.
    const std::string claims = convertfixtures::FlacClaiming(dir, "a.flac", 86400ull * 44100);
    const ConvertOutcome outcome = ConvertFile(claims, dir.Join("a.mp3"));
    EXPECT_EQ(convertfixtures::FailureText(outcome), "the audio ends after 1.0 s of the 86400.0 s its file states");
    // Stated a little long, within what containers round to.
    const std::string near = convertfixtures::FlacClaiming(dir, "b.flac", 44100 + 441 * 50);
    EXPECT_EQ(convertfixtures::FailureText(ConvertFile(near, dir.Join("b.mp3"))), "");
    // Here 2.6 s are stated, 1.6 s too much. The allowed difference thus lies somewhere between
    // the two, and a change to it within that range goes unnoticed here.
    const std::string far = convertfixtures::FlacClaiming(dir, "c.flac", 44100 + 441 * 160);
    EXPECT_EQ(convertfixtures::FailureText(ConvertFile(far, dir.Join("c.mp3"))), "the audio ends after 1.0 s of the 2.6 s its file states");
}

TEST(OggEnd, AnOggFileCutShortIsRefusedWhereverItIsCutAndAWholeOneTakenWithATagBehind) {
    using convertfixtures::SourceKind;
    // The damage differs in what it leaves to notice. Cutting at the last "OggS" keeps nothing but
    // whole pages, with the one that ends the stream gone. Flipping a bit 10 bytes before the end
    // keeps the length, but the page no longer fits its checksum. The ID3v1 tag, 3 + 125 = 128
    // bytes, is no Ogg page and still must not count as a cut.
    const struct {
        const char* label;
        SourceKind kind;
        const char* name;
        // Edits the file's bytes in memory before they are written back.
        std::function<void(std::string&)> change;
        // True when the probe has to take the file.
        bool whole;
    } cases[] = {
        {"Opus", SourceKind::Opus, "a.opus", [](std::string&) {}, true},
        {"Vorbis", SourceKind::Vorbis, "a.ogg", [](std::string&) {}, true},
        {"Opus with an ID3v1 tag behind", SourceKind::Opus, "a.opus",
         [](std::string& bytes) { bytes += "TAG" + std::string(125, ' '); }, true},
        {"Opus cut inside its last page", SourceKind::Opus, "a.opus",
         [](std::string& bytes) { bytes.resize(bytes.size() - 100); }, false},
        {"Opus cut where its last page starts", SourceKind::Opus, "a.opus",
         [](std::string& bytes) { bytes.resize(bytes.rfind("OggS")); }, false},
        {"Vorbis cut at half", SourceKind::Vorbis, "a.ogg",
         [](std::string& bytes) { bytes.resize(bytes.size() / 2); }, false},
        {"Opus whose last page is damaged", SourceKind::Opus, "a.opus",
         [](std::string& bytes) { bytes[bytes.size() - 10] ^= 0x40; }, false},
    };
    for (const auto& test : cases) {
        fixtures::TempDir dir;
        const std::string path = convertfixtures::MakeSource(dir, test.kind, test.name);
        std::string bytes = fixtures::ReadBytes(path);
        test.change(bytes);
        // Written back to the same path, so the file keeps the extension of its kind.
        fixtures::WriteBytes(path, bytes);
        const ProbeOutcome outcome = ProbeAudio(path);
        if (test.whole) {
            EXPECT_TRUE(outcome.has_value()) << test.label << ": " << convertfixtures::FailureText(outcome);
        } else {
            // Cuts and damage alike have to give this one reason.
            EXPECT_EQ(convertfixtures::FailureText(outcome), "the file ends before its Ogg stream does") << test.label;
        }
    }
}

TEST(FullScale, WhatIsNoNumberBecomesSilenceAndWhatIsBeyondFullScaleFullScale) {
    // Each sample stands at the same place as its expected value in clipped. Both signs of NaN are
    // here, and values at full scale, just above and just below it, to show that what is in range
    // is left alone, down to the denormal 1e-40.
    std::vector<float> samples = {kNan,  -kNan, kInf,   -kInf, 1e10f, -1e30f, std::numeric_limits<float>::max(),
                                  1.0f,  -1.0f, 1.0001f, 0.5f, -0.999f, 0.0f,  -0.0f, 1e-40f};
    const std::vector<float> clipped = {0.0f, 0.0f,   1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f,
                                        -1.0f, 1.0f, 0.5f, -0.999f, 0.0f, -0.0f, 1e-40f};
    ClipToFullScale(samples.data(), static_cast<int>(samples.size()));
    // NaN is unequal even to itself, so one left behind fails the comparison. 0.0 and -0.0 compare
    // equal, so the sign of a zero is not checked.
    EXPECT_EQ(samples, clipped);
}

TEST(FullScale, FloatWavsWithSamplesNoAudioHasGiveWholeCopiesOfTheirMusic) {
    // Values in one list land a tenth of a second apart from 0.5 s on, so the last list spoils
    // five places up to 0.9 s.
    const std::vector<std::vector<float>> bads = {
        {kNan}, {kInf}, {-kInf}, {1e10f}, {-1e10f, 3e38f}, {kNan, kInf, -kInf, 1e10f, kNan}};
    fixtures::TempDir dir;
    const std::string clean = convertfixtures::FloatWavWith(dir, "clean.wav", {});
    // The copies are measured against the clean file, as decoding a spoiled source would bring its
    // bad samples into the reference.
    const convertfixtures::Pcm reference = convertfixtures::Decode(clean);
    for (size_t i = 0; i < bads.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string source = convertfixtures::FloatWavWith(dir, std::to_string(i) + ".wav", bads[i]);
        const std::string copy = dir.Join(std::to_string(i) + ".mp3");
        const ConvertOutcome outcome = ConvertFile(source, copy);
        // Stops the test here, since the checks below need a finished copy.
        ASSERT_EQ(convertfixtures::FailureText(outcome), "");
        const convertfixtures::FrameWalk walk = convertfixtures::WalkMpegFrames(fixtures::ReadBytes(copy));
        EXPECT_TRUE(walk.reachesEnd);
        // A single entry means that every frame seen has the rate ConvertFile asks for by default.
        EXPECT_EQ(walk.kbpsSeen, std::vector<int>{256});
        const convertfixtures::Pcm decoded = convertfixtures::Decode(copy);
        // MP3 comes in frames of 1152 samples, 26 ms each, and the encoder pads both ends, so the
        // lengths agree only roughly.
        EXPECT_NEAR(decoded.Seconds(), reference.Seconds(), 0.1);
        // A few clipped samples are a click; the music around them stays.
        for (size_t c = 0; c < 2; ++c) {
            // Encoding shifts the audio, so the two have to be lined up before they are compared.
            // Each channel is judged alone, so that damage to one is not hidden by the other.
            EXPECT_GT(convertfixtures::AlignedSnr(reference.channels[c], decoded.channels[c]), 20) << "channel " << c;
        }
    }
}

// LAME's copy of count samples of a tone, and its frames.
std::string EncodedTone(int count) {
    std::expected<std::unique_ptr<Mp3Encoder>, std::string> created = Mp3Encoder::Create(192, 2);
    EXPECT_TRUE(created) << (created ? std::string() : created.error());
    const std::unique_ptr<Mp3Encoder>& encoder = *created;
    std::vector<float> tone(static_cast<size_t>(count));
    // A tone of about 351 Hz, well below full scale, so nothing in it needs clipping.
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.3f * std::sin(0.05f * static_cast<float>(i));
    std::string copy;
    std::span<const unsigned char> bytes;
    EXPECT_TRUE(encoder->Encode(tone.data(), tone.data(), count, &bytes));
    // The span does not own its bytes, so they are copied before Finish sets it anew.
    copy.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The encoder holds samples back until it is told the input has ended; without this the last
    // frames would be missing.
    EXPECT_TRUE(encoder->Finish(&bytes));
    copy.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return copy;
}

// Runs the check over a whole copy, given in one go when piece is 0 or else in pieces of that many
// bytes, and returns the reason it fails, if there is one.
std::optional<std::string> Checked(const std::string& copy, uint64_t samples, int kbps = 192, size_t piece = 0) {
    CbrFrameCheck check(kbps);
    const auto* bytes = reinterpret_cast<const unsigned char*>(copy.data());
    if (piece == 0) piece = copy.size();
    // The last piece may be shorter. With an empty copy piece stays 0, but the loop then never
    // starts.
    for (size_t at = 0; at < copy.size(); at += piece) check.Add({bytes + at, std::min(piece, copy.size() - at)});
    return check.Failure(samples);
}

TEST(CbrFrameCheck, TakesLamesCopiesOfEveryLengthAndNothingElse) {
    // The short lengths sit on and just past half a frame, 576 samples, and a whole one, 1152,
    // where the number of frames changes.
    for (int count : {1, 576, 577, 1152, 1153, 44100, 132317}) {
        const std::string copy = EncodedTone(count);
        EXPECT_EQ(Checked(copy, uint64_t(count)), std::nullopt) << count;
        // Byte by byte, every frame header is split across calls, so the check has to carry its
        // state from one Add to the next.
        EXPECT_EQ(Checked(copy, uint64_t(count), 192, 1), std::nullopt) << count << " a byte at a time";
    }
    const std::string copy = EncodedTone(44100);  // 40 frames of 626 or 627 bytes
    EXPECT_EQ(Checked(copy, 44100, 160), "frame 1 of the converted copy is at 192 kbit/s, not 160");
    // One missing byte is enough, and so are three stray ones behind the last frame, as these look
    // like the start of another.
    EXPECT_EQ(Checked(copy.substr(0, copy.size() - 1), 44100), "the converted copy ends inside a frame");
    EXPECT_EQ(Checked(copy + "TAG", 44100), "the converted copy ends inside a frame");
    EXPECT_EQ(Checked(std::string(1, '\0') + copy, 44100),
              "frame 1 of the converted copy is no MPEG-1 layer III frame at 44.1 kHz");
    std::string rates = copy;
    size_t sixth = 0;
    // Adds up the first five frames to find the sixth. At 192 kbit/s a frame takes 144 * 192000 /
    // 44100 = 626.9 bytes, so it has 626, or 627 when the padding bit in its third header byte is
    // set.
    for (int frame = 0; frame < 5; ++frame) sixth += 626 + ((static_cast<unsigned char>(copy[sixth + 2]) >> 1) & 1);
    // The upper half of that byte is the bit rate index, 0xB for 192 kbit/s and 0xA for 160; the
    // lower half keeps the sample rate and padding.
    rates[sixth + 2] = static_cast<char>((rates[sixth + 2] & 0x0F) | 0xA0);  // 160 kbit/s
    EXPECT_EQ(Checked(rates, 44100), "frame 6 of the converted copy is at 160 kbit/s, not 192");
    // 40 frames hold 46080 samples, fewer than the 46404 asked for.
    EXPECT_EQ(Checked(copy, 44100 + 2304), "the converted copy holds 40 frames for 46404 samples");
    // 41796 samples fill 37 frames, so 40 are more than the encoder's padding explains.
    EXPECT_EQ(Checked(copy, 44100 - 2304), "the converted copy holds 40 frames for 41796 samples");
    // Even when no samples are expected, an empty copy is refused.
    EXPECT_EQ(Checked("", 0), "the converted copy holds no MPEG frame");
}

}  // namespace
}  // namespace harvola
