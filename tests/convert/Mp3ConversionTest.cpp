// Sources of every kind the game cannot play, converted and decoded back:
// the copy is a CBR MP3 of the asked bit rate from its first byte to its
// last, as long as its source and sounding like it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "convert/AudioFixtures.h"
#include "convert/ConvertedBitRate.h"
#include "convert/Mp3Conversion.h"
#include "platform/File.h"
#include "support/Fixtures.h"

namespace harvola {
namespace {

using convertfixtures::SourceKind;

// One row of kCases: which source to make, what to ask of the converter and what the copy must
// then show. The label becomes part of the test's name, so it has to be unique and made of letters
// and digits, while several rows may share a file name, since each test has a folder of its own.
struct ConversionCase {
    const char* label;
    SourceKind kind;
    const char* name;
    int kbps;
    int channels;   // of the copy
    double minSnr;  // dB against the source decoded at 44.1 kHz
};

// A copy of the wrong channel, or one out of step, scores below 0 dB; at
// these rates the copies of this signal score 26 to 72 dB.
const ConversionCase kCases[] = {
    {"Flac", SourceKind::Flac, "a.flac", 256, 2, 40},
    {"Wav", SourceKind::Wav, "a.wav", 192, 2, 20},
    {"Alac", SourceKind::Alac, "a.m4a", 256, 2, 40},
    {"Aac", SourceKind::Aac, "a.m4a", 128, 2, 20},
    {"Opus", SourceKind::Opus, "a.opus", 128, 2, 20},
    {"Mp3V2", SourceKind::Mp3V2, "a.mp3", 192, 2, 20},
    {"Mp3Abr", SourceKind::Mp3Abr, "a.mp3", 160, 2, 20},
    {"MonoWav22k", SourceKind::MonoWav22k, "a.wav", 128, 1, 20},
    {"SurroundFlac", SourceKind::SurroundFlac, "a.flac", 224, 2, 20},
    {"Vorbis", SourceKind::Vorbis, "a.ogg", 160, 2, 20},
    {"Wma", SourceKind::Wma, "a.wma", 160, 2, 15},
    {"Aiff", SourceKind::Aiff, "a.aiff", 256, 2, 20},
    {"AacWithCover", SourceKind::AacWithCover, "a.m4a", 160, 2, 20},
};

class Mp3Conversion : public ::testing::TestWithParam<ConversionCase> {};

// Closes the file before returning, so that callers can read the finished copy back by its path.
// The callback answers false each time it is asked, so no stop is requested here.
ConvertOutcome ConvertInto(const std::string& source, int kbps, const std::string& copy) {
    platform::Result<platform::File> out = platform::File::Open(copy, platform::File::Mode::NewWrite);
    EXPECT_TRUE(out.has_value());
    ConvertOutcome outcome = ConvertToMp3(source, kbps, *out, [] { return false; });
    out->Close();
    return outcome;
}

TEST_P(Mp3Conversion, TheCopyIsCbrFromFirstToLastByteAndSoundsLikeItsSource) {
    const ConversionCase& test = GetParam();
    fixtures::TempDir dir;
    const std::string source = convertfixtures::MakeSource(dir, test.kind, test.name);
    const std::string copy = dir.Join("copy.mp3");
    const ConvertOutcome outcome = ConvertInto(source, test.kbps, copy);
    // The checks from here to the end need a copy, and outcome is dereferenced below for its
    // seconds, so a failure ends the test here with its text shown.
    ASSERT_EQ(convertfixtures::FailureText(outcome), "");
    ASSERT_FALSE(convertfixtures::FailedAs(outcome, ConvertFailure::Kind::Stopped));

    const std::string bytes = fixtures::ReadBytes(copy);
    // An MPEG frame header is four bytes, so anything shorter cannot hold even one. The next check
    // rules out an ID3v2 tag, which would put something other than audio at the first byte.
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_NE(bytes.substr(0, 3), "ID3");
    const convertfixtures::FrameWalk walk = convertfixtures::WalkMpegFrames(bytes);
    EXPECT_TRUE(walk.reachesEnd) << "the frames end before the file, after " << walk.frames << " frames";
    // Compared with a list of one rate, so a single frame of another rate is enough to fail.
    EXPECT_EQ(walk.kbpsSeen, std::vector<int>{test.kbps});
    EXPECT_FALSE(walk.infoFrame);
    EXPECT_EQ(walk.sampleRate, 44100);
    // Channel mode 3 in an MPEG frame header is mono. Both sides are booleans: a mono row needs
    // mode 3 listed once, and a stereo row fails if it is, whichever of the stereo modes the
    // frames use.
    EXPECT_EQ(std::count(walk.modes.begin(), walk.modes.end(), 3) == 1, test.channels == 1) << "mono mode";

    // The estimate the bit rate is chosen by holds the copy, by little.
    const convertfixtures::Pcm original = convertfixtures::Decode(source, 44100);
    EXPECT_LE(bytes.size(), ConvertedSize(original.Seconds(), test.kbps));
    // A frame of 1152 samples at 44.1 kHz takes 144000 * kbps / 44100 bytes, so the copy may fall
    // short of the estimate by three frames. At 128 kbit/s that is 1253 bytes. Multiplying before
    // dividing rounds once, not once a frame.
    EXPECT_GE(bytes.size() + 3 * 144000 * test.kbps / 44100, ConvertedSize(original.Seconds(), test.kbps));

    EXPECT_NEAR(outcome->seconds, original.Seconds(), 0.01);
    const convertfixtures::Pcm converted = convertfixtures::Decode(copy);
    ASSERT_EQ(converted.sampleRate, 44100);
    ASSERT_EQ(converted.channels.size(), size_t(test.channels));
    // Looser than the 0.01 s above because an MP3 holds whole frames of about 26 ms, and without
    // an info frame a decoder is not told how much encoder delay and padding to cut.
    EXPECT_NEAR(converted.Seconds(), original.Seconds(), 0.1);
    for (size_t c = 0; c < converted.channels.size(); ++c) {
        // Each channel has to pass by itself, so a good left channel cannot make up for a bad
        // right one. The index comes from the copy, so the original needs at least as many
        // channels.
        EXPECT_GT(convertfixtures::AlignedSnr(original.channels[c], converted.channels[c]), test.minSnr)
            << "channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, Mp3Conversion, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Mp3ConversionRates, EveryStepGivesFramesOfThatRateOnly) {
    fixtures::TempDir dir;
    const std::string source = convertfixtures::MakeSource(dir, SourceKind::Wav, "a.wav", 1.0);
    // Each rate writes to a file named after it, so the copies do not meet in the shared folder.
    for (int kbps : kConvertedBitRates) {
        const std::string copy = dir.Join(std::to_string(kbps) + ".mp3");
        ASSERT_EQ(convertfixtures::FailureText(ConvertInto(source, kbps, copy)), "") << kbps;
        const convertfixtures::FrameWalk walk = convertfixtures::WalkMpegFrames(fixtures::ReadBytes(copy));
        EXPECT_TRUE(walk.reachesEnd) << kbps;
        EXPECT_EQ(walk.kbpsSeen, std::vector<int>{kbps});
    }
    // MPEG-1 Layer III does have 320 kbit/s, so the refusal is the converter's own rule. Adding
    // 320 to kConvertedBitRates would set the loop above against this check.
    platform::Result<platform::File> out = platform::File::Open(dir.Join("320.mp3"), platform::File::Mode::NewWrite);
    const ConvertOutcome refused = ConvertToMp3(source, 320, *out, {});
    EXPECT_NE(convertfixtures::FailureText(refused), "");
}

TEST(Mp3ConversionStop, AStopEndsItBetweenPacketsAndSaysSo) {
    fixtures::TempDir dir;
    const std::string source = convertfixtures::MakeSource(dir, SourceKind::Flac, "a.flac");
    platform::Result<platform::File> out = platform::File::Open(dir.Join("copy.mp3"), platform::File::Mode::NewWrite);
    int asked = 0;
    // The first five questions get false and the sixth gets true. A count of exactly 6 shows that
    // the converter does not ask again once told to stop.
    const ConvertOutcome outcome = ConvertToMp3(source, 256, *out, [&] { return ++asked > 5; });
    EXPECT_TRUE(convertfixtures::FailedAs(outcome, ConvertFailure::Kind::Stopped));
    EXPECT_EQ(asked, 6);
    out->Close();
    // 256 kbit/s is 256000 / 8 = 32000 bytes for each second of audio.
    EXPECT_LT(fixtures::ReadBytes(dir.Join("copy.mp3")).size(), 32000u) << "less than a second at 256 kbit/s";
}

TEST(Mp3ConversionSize, ACopyPastTheSizeItMayHaveEndsAsTooLarge) {
    fixtures::TempDir dir;
    const std::string source = convertfixtures::MakeSource(dir, SourceKind::Wav, "a.wav");
    platform::Result<platform::File> out = platform::File::Open(dir.Join("copy.mp3"), platform::File::Mode::NewWrite);
    // The last argument caps the copy's size in bytes. At 128 kbit/s a second takes 16000 bytes,
    // so 20000 is reached after 1.25 s and the source has to be longer than that.
    const ConvertOutcome outcome = ConvertToMp3(source, 128, *out, {}, 20000);
    out->Close();
    EXPECT_TRUE(convertfixtures::FailedAs(outcome, ConvertFailure::Kind::TooLarge));
    EXPECT_NE(convertfixtures::FailureText(outcome), "");
    // The cap holds for what is on disk too, even though the conversion failed: exactly 20000
    // bytes would pass, one more would not.
    EXPECT_LE(fixtures::ReadBytes(dir.Join("copy.mp3")).size(), 20000u);
}

TEST(Mp3ConversionFailure, DamageInsideALosslessStreamEndsItWithTheReason) {
    // One flipped bit only fails the frame's checksum; a scrambled stretch
    // also breaks the frames' headers.
    const std::function<void(std::string&)> damages[] = {
        [](std::string& bytes) { bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x10); },
        [](std::string& bytes) {
            // Changes every seventh byte of a 3000-byte stretch, 429 bytes in all, starting at the
            // middle. The file must be at least 6000 bytes long for the stretch to stay inside it.
            for (size_t at = bytes.size() / 2; at < bytes.size() / 2 + 3000; at += 7) {
                bytes[at] = char(bytes[at] ^ 0x5A);
            }
        },
    };
    // A new folder for each damage, so the second starts from a newly made source and not from the
    // one already damaged.
    for (const auto& damage : damages) {
        fixtures::TempDir dir;
        const std::string source = convertfixtures::MakeSource(dir, SourceKind::Flac, "damaged.flac");
        std::string bytes = fixtures::ReadBytes(source);
        damage(bytes);
        fixtures::WriteBytes(source, bytes);
        platform::Result<platform::File> out = platform::File::Open(dir.Join("copy.mp3"), platform::File::Mode::NewWrite);
        const ConvertOutcome outcome = ConvertToMp3(source, 256, *out, {});
        // This is FFmpeg's own text for its invalid data error, and both kinds of damage must come
        // out as it. The converter has to pass the decoder's error on instead of skipping the bad
        // frames and reporting success.
        EXPECT_EQ(convertfixtures::FailureText(outcome), "Invalid data found when processing input");
        EXPECT_FALSE(convertfixtures::FailedAs(outcome, ConvertFailure::Kind::Stopped));
    }
}

}  // namespace
}  // namespace harvola
