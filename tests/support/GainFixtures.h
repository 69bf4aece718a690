#pragma once
// For the tests of the lossless gain change: lame's output at a low level,
// a copy written as a build writes one, and the Layer III frame layout read
// here, independently of the code under test: where the frames are, where
// each granule's global_gain sits, and what the bytes should be after a
// change.
//
//     std::string source = gainfixtures::QuietMp3({"-b", "128", "-p"});
//     std::vector<gainfixtures::FrameAt> frames = gainfixtures::AudioFrames(bytes);
//     EXPECT_TRUE(changed == gainfixtures::WithGain(bytes, frames, 3));
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/File.h"
#include "support/Fixtures.h"

namespace gainfixtures {

// The bytes of lame's encoding (lame --scale 0.3 <lameArgs>) of
// convertfixtures::WriteSignalWav(seconds): peaks under 0.2 of full scale,
// so a copy raised by several steps stays well within it. Made once per
// process for each (args, seconds).
std::string QuietMp3(const std::vector<std::string>& lameArgs, double seconds = 3.0);
// The same with a second of digital silence in front of the signal.
std::string QuietMp3AfterSilence(const std::vector<std::string>& lameArgs);

// A new file at path holding bytes, written as a build writes its copy and
// kept open, the writes still in the stream's buffer.
class OpenCopy {
public:
    OpenCopy(const std::string& path, const std::string& bytes);
    harvola::platform::File& File() { return *file_; }
    std::string Bytes() const { return fixtures::ReadBytes(path_); }  // what the file holds now

private:
    std::string path_;
    std::optional<harvola::platform::File> file_;
};

// FFmpeg's complaints about the file with its CRC check on; empty when it has
// none. dir: where the run may keep its output.
std::string CrcComplaints(const fixtures::TempDir& dir, const std::string& path);

struct FrameAt {
    size_t offset = 0;
    size_t size = 0;
    int versionBits = 0;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    int mode = 0;         // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    bool crc = false;
    bool Mpeg1() const { return versionBits == 3; }
    int Channels() const { return mode == 3 ? 1 : 2; }
};

// The Layer III frame whose header is at `at`, whether or not it fits.
std::optional<FrameAt> FrameHeaderAt(const std::string& bytes, size_t at);
// The frames back to back from `from` on, up to the first that is none or
// does not fit.
std::vector<FrameAt> BackToBack(const std::string& bytes, size_t from = 0);
// BackToBack(bytes) without an info frame ("Xing", "Info") first.
std::vector<FrameAt> AudioFrames(const std::string& bytes);
// The frames of `frames` moved by shift bytes.
std::vector<FrameAt> Shifted(std::vector<FrameAt> frames, size_t shift);

// Bit positions in bytes of the part2_3_length of each granule and channel
// of frame; its global_gain follows 21 bits on.
std::vector<size_t> GranuleBits(const FrameAt& frame);
// How many of frames code any sound: a part2_3_length other than 0.
int64_t SoundingFrames(const std::string& bytes, const std::vector<FrameAt>& frames);
// The global_gain of every granule of frames that codes sound.
std::vector<int> Gains(const std::string& bytes, const std::vector<FrameAt>& frames);
// bytes with steps added to those, each held within 0 to 255.
std::string WithGain(std::string bytes, const std::vector<FrameAt>& frames, int steps);
// bytes with the global_gain of every granule of frames that codes no sound
// set to value; how many there are in *count.
std::string WithSilentGains(std::string bytes, const std::vector<FrameAt>& frames, int value, int* count);
// bytes with the CRC of each of frames that has one set to zero.
std::string WithoutCrcs(std::string bytes, const std::vector<FrameAt>& frames);

}  // namespace gainfixtures
