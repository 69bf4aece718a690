// The lossless gain change of an MP3 against lame's own output in every MPEG
// version and channel mode, with and without CRCs: only the global_gain bits
// and the CRCs change, FFmpeg decodes the source's samples times exactly
// 2^(steps/4) and finds every CRC right, and taking the steps off gives the
// source's bytes back.
#include "media/Mp3GlobalGain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "convert/AudioFixtures.h"
#include "support/Fixtures.h"
#include "support/GainFixtures.h"

using namespace harvola;

namespace {

using gainfixtures::FrameAt;

// copy is source times factor, sample by sample, up to float rounding (the
// decoder's sums of float products).
void ExpectScaled(const convertfixtures::Pcm& source, const convertfixtures::Pcm& copy, double factor) {
    ASSERT_EQ(copy.channels.size(), source.channels.size());
    double peak = 0;
    double worst = 0;
    for (size_t c = 0; c < source.channels.size(); ++c) {
        ASSERT_EQ(copy.channels[c].size(), source.channels[c].size());
        for (size_t i = 0; i < source.channels[c].size(); ++i) {
            peak = std::max(peak, std::abs(double(source.channels[c][i])));
            worst = std::max(worst, std::abs(copy.channels[c][i] - factor * source.channels[c][i]));
        }
    }
    EXPECT_GT(peak, 0.05);                         // there is a signal to scale
    EXPECT_LT(peak * std::max(factor, 1.0), 0.5);  // and it stays far from full scale
    // A step off would be 0.19 of the peak; rounding comes to about 1e-6.
    EXPECT_LT(worst, 4e-6) << "peak " << peak;
}

struct Encoding {
    const char* name;
    std::vector<std::string> lameArgs;
    int versionBits;  // what lame makes of them
    int mode;
    bool crc;
};

void PrintTo(const Encoding& e, std::ostream* out) { *out << e.name; }

// lame would take 64 kbit/s down to 24 kHz, MPEG-2, on its own.
const std::vector<Encoding> kEncodings = {
    {"Cbr64JointStereo", {"-b", "64", "-m", "j", "--resample", "44.1"}, 3, 1, false},
    {"Cbr128Stereo", {"-b", "128", "-m", "s"}, 3, 0, false},
    {"Cbr320JointStereo", {"-b", "320", "-m", "j"}, 3, 1, false},
    {"Cbr128Mono", {"-b", "128", "-m", "m"}, 3, 3, false},
    {"Cbr128DualChannel", {"-b", "128", "-m", "d"}, 3, 2, false},
    {"Cbr128WithoutInfoFrame", {"-b", "128", "-m", "j", "-t"}, 3, 1, false},
    {"Cbr192StereoCrc", {"-b", "192", "-m", "s", "-p"}, 3, 0, true},
    {"Cbr64MonoCrc", {"-b", "64", "-m", "m", "-p"}, 3, 3, true},
    {"Vbr", {"-V", "2", "-m", "j"}, 3, 1, false},
    {"Mpeg2At22kJointStereo", {"--resample", "22.05", "-b", "64", "-m", "j"}, 2, 1, false},
    {"Mpeg2At16kMonoCrc", {"--resample", "16", "-b", "32", "-m", "m", "-p"}, 2, 3, true},
    {"Mpeg2At24kDualChannelCrc", {"--resample", "24", "-b", "64", "-m", "d", "-p"}, 2, 2, true},
    {"Mpeg25At8kMono", {"--resample", "8", "-b", "16", "-m", "m"}, 0, 3, false},
    {"Mpeg25At11kStereoCrc", {"--resample", "11.025", "-b", "32", "-m", "s", "-p"}, 0, 0, true},
};

class GainOfEncoding : public testing::TestWithParam<Encoding> {
protected:
    fixtures::TempDir dir_;
};

TEST_P(GainOfEncoding, ChangesOnlyTheGainsAndTheCrcsAndScalesTheAudioExactly) {
    const Encoding& e = GetParam();
    const std::string source = gainfixtures::QuietMp3(e.lameArgs);
    const std::vector<FrameAt> frames = gainfixtures::AudioFrames(source);
    ASSERT_GT(frames.size(), 20u);
    for (const FrameAt& frame : frames) {  // lame made what the case is about
        ASSERT_EQ(frame.versionBits, e.versionBits);
        ASSERT_EQ(frame.mode, e.mode);
        ASSERT_EQ(frame.crc, e.crc);
    }
    ASSERT_EQ(frames.back().offset + frames.back().size, source.size());
    const int64_t sounding = gainfixtures::SoundingFrames(source, frames);
    ASSERT_GT(sounding, int64_t(frames.size()) * 9 / 10);
    const std::string sourcePath = dir_.Join("source.mp3");
    fixtures::WriteBytes(sourcePath, source);
    const convertfixtures::Pcm sourcePcm = convertfixtures::Decode(sourcePath);
    for (const int steps : {3, -5}) {
        SCOPED_TRACE("steps " + std::to_string(steps));
        const std::string copyPath = dir_.Join("copy" + std::to_string(steps) + ".mp3");
        gainfixtures::OpenCopy copy(copyPath, source);
        const GlobalGainChange change = ApplyGlobalGain(copy.File(), steps);
        EXPECT_EQ(change.frames, int64_t(frames.size()));
        EXPECT_EQ(change.changedFrames, sounding);
        EXPECT_FALSE(change.clamped);
        const std::string changed = copy.Bytes();
        ASSERT_EQ(changed.size(), source.size());
        EXPECT_TRUE(gainfixtures::WithoutCrcs(changed, frames) ==
                    gainfixtures::WithoutCrcs(gainfixtures::WithGain(source, frames, steps), frames));
        ExpectScaled(sourcePcm, convertfixtures::Decode(copyPath), std::exp2(steps / 4.0));
        if (e.crc) {
            EXPECT_EQ(gainfixtures::CrcComplaints(dir_, copyPath), "");
        }
        EXPECT_EQ(ApplyGlobalGain(copy.File(), -steps).changedFrames, sounding);
        EXPECT_TRUE(copy.Bytes() == source);
    }
}

INSTANTIATE_TEST_SUITE_P(Lame, GainOfEncoding, testing::ValuesIn(kEncodings),
                         [](const testing::TestParamInfo<Encoding>& info) { return std::string(info.param.name); });

// What the CRC check above is worth: one wrong CRC among the changed frames
// is caught, in every kind of frame.
TEST(GainCrcTest, TheCheckCatchesOneWrongCrc) {
    fixtures::TempDir dir;
    for (const Encoding& e : kEncodings) {
        if (!e.crc) continue;
        SCOPED_TRACE(e.name);
        std::string bytes = gainfixtures::QuietMp3(e.lameArgs);
        const std::vector<FrameAt> frames = gainfixtures::AudioFrames(bytes);
        const GlobalGainChange change = ApplyGlobalGain({reinterpret_cast<unsigned char*>(bytes.data()), bytes.size()}, 3);
        ASSERT_EQ(change.changedFrames, gainfixtures::SoundingFrames(bytes, frames));
        const std::string path = dir.Join(std::string(e.name) + ".mp3");
        fixtures::WriteBytes(path, bytes);
        ASSERT_EQ(gainfixtures::CrcComplaints(dir, path), "");
        bytes[frames[frames.size() / 2].offset + 5] ^= 0x10;
        fixtures::WriteBytes(path, bytes);
        EXPECT_NE(gainfixtures::CrcComplaints(dir, path).find("CRC mismatch"), std::string::npos);
    }
}

}  // namespace
