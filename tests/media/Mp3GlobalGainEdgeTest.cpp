// The lossless gain change at its edges: values held at 0 and 255 and the
// headroom that avoids it, bytes that are no frames left as they are, and a
// file changed block by block exactly as the same bytes in memory.
#include "media/Mp3GlobalGain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/File.h"
#include "support/Fixtures.h"
#include "support/GainFixtures.h"

using namespace harvola;

namespace {

using gainfixtures::FrameAt;

GlobalGainChange ApplyInMemory(std::string& bytes, int steps) {
    return ApplyGlobalGain({reinterpret_cast<unsigned char*>(bytes.data()), bytes.size()}, steps);
}

std::string Junk(size_t size, uint32_t seed) {
    std::string junk(size, '\0');
    for (char& b : junk) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<char>(seed >> 24);
    }
    return junk;
}

// Frames first to last (not included) of source, as bytes.
std::string Span(const std::string& source, const std::vector<FrameAt>& frames, size_t first, size_t last) {
    return source.substr(frames[first].offset, frames[last - 1].offset + frames[last - 1].size - frames[first].offset);
}

TEST(GainClampTest, ValuesAreHeldAtTheEndsAndTheHeadroomTellsWhere) {
    const std::string source = gainfixtures::QuietMp3({"-b", "128"});
    const std::vector<FrameAt> frames = gainfixtures::AudioFrames(source);
    const std::vector<int> gains = gainfixtures::Gains(source, frames);
    const int highest = *std::max_element(gains.begin(), gains.end());
    const int lowest = *std::min_element(gains.begin(), gains.end());
    ASSERT_GT(lowest, 0);
    ASSERT_LT(highest, 255);

    std::string bytes = source;
    const GlobalGainChange survey = ApplyInMemory(bytes, 0);
    EXPECT_TRUE(bytes == source);
    EXPECT_EQ(survey.frames, int64_t(frames.size()));
    EXPECT_EQ(survey.changedFrames, 0);
    EXPECT_FALSE(survey.clamped);
    EXPECT_EQ(survey.largestRaise, 255 - highest);
    EXPECT_EQ(survey.largestLowering, lowest);

    const struct {
        int steps;
        bool clamped;
    } cases[] = {{255 - highest, false}, {256 - highest, true}, {-lowest, false},
                 {-lowest - 1, true},    {1000, true},          {-1000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("steps " + std::to_string(c.steps));
        bytes = source;
        const GlobalGainChange change = ApplyInMemory(bytes, c.steps);
        EXPECT_EQ(change.clamped, c.clamped);
        // Every value as far as it could go, none wrapped round.
        EXPECT_TRUE(bytes == gainfixtures::WithGain(source, frames, c.steps));
        EXPECT_EQ(change.largestRaise, survey.largestRaise);
        EXPECT_EQ(change.largestLowering, survey.largestLowering);
        if (!c.clamped) {
            EXPECT_FALSE(ApplyInMemory(bytes, -c.steps).clamped);
            EXPECT_TRUE(bytes == source);
        }
    }
    bytes = source;
    EXPECT_TRUE(ApplyInMemory(bytes, 256 - highest).clamped);
    const std::vector<int> raised = gainfixtures::Gains(bytes, frames);
    EXPECT_EQ(*std::max_element(raised.begin(), raised.end()), 255);
    EXPECT_EQ(*std::min_element(raised.begin(), raised.end()), lowest + 256 - highest);
}

// A granule that codes nothing decodes as silence at any gain: its value
// stays, and neither holds the others back nor counts as clamped. Here they
// are set to 0, which some encoders write; LAME writes 210.
TEST(GainClampTest, GranulesThatCodeNoSoundStayAsTheyAre) {
    const std::string encoded = gainfixtures::QuietMp3AfterSilence({"-b", "128"});
    const std::vector<FrameAt> frames = gainfixtures::AudioFrames(encoded);
    int silent = 0;
    const std::string source = gainfixtures::WithSilentGains(encoded, frames, 0, &silent);
    ASSERT_GT(silent, 60);  // most of a second's granules
    const std::vector<int> gains = gainfixtures::Gains(source, frames);
    const int lowest = *std::min_element(gains.begin(), gains.end());
    ASSERT_GT(lowest, 5);
    std::string bytes = source;
    const GlobalGainChange change = ApplyInMemory(bytes, -5);
    EXPECT_FALSE(change.clamped);
    EXPECT_EQ(change.largestLowering, lowest);
    EXPECT_EQ(change.changedFrames, gainfixtures::SoundingFrames(source, frames));
    EXPECT_LT(change.changedFrames, change.frames);
    EXPECT_TRUE(bytes == gainfixtures::WithGain(source, frames, -5));
    EXPECT_FALSE(ApplyInMemory(bytes, 5).clamped);
    EXPECT_TRUE(bytes == source);
}

// With no steps the file is only read: opened read-only, it would fail on any write.
TEST(GainFileTest, NoStepsWritesNothing) {
    fixtures::TempDir dir;
    std::string source = gainfixtures::QuietMp3({"-b", "128", "-p"});
    const std::string path = dir.Join("a.mp3");
    fixtures::WriteBytes(path, source);
    platform::Result<platform::File> file = platform::File::Open(path, platform::File::Mode::Read);
    ASSERT_TRUE(file);
    const GlobalGainChange fromFile = ApplyGlobalGain(*file, 0);
    const GlobalGainChange inMemory = ApplyInMemory(source, 0);
    EXPECT_EQ(fromFile.frames, int64_t(gainfixtures::AudioFrames(source).size()));
    EXPECT_EQ(fromFile.changedFrames, 0);
    EXPECT_EQ(fromFile.largestRaise, inMemory.largestRaise);
    EXPECT_EQ(fromFile.largestLowering, inMemory.largestLowering);
    EXPECT_GT(fromFile.largestLowering, 0);
}

// Junk between the frames (one piece starting with a lone frame header
// where the next frame would be), a free-format frame, the info frame and a
// last frame cut short all keep their bytes, and so does a frame followed by
// junk that is no frame header, as it may be one cut short; every other
// frame is changed.
TEST(GainStreamTest, BytesOutsideTheFramesStayAsTheyAre) {
    const std::string source = gainfixtures::QuietMp3({"-b", "128"});
    const std::vector<FrameAt> all = gainfixtures::BackToBack(source);  // the info frame first
    ASSERT_GT(all.size(), 100u);
    std::string freeFormat = Span(source, all, 50, 51);
    freeFormat[2] = static_cast<char>(freeFormat[2] & 0x0F);  // bit rate index 0
    const std::string cutShort = Span(source, all, 60, 61).substr(0, 200);
    const struct {
        size_t first, last;  // frames of the source
        std::string behind;
        bool lastChanges;  // a frame header follows the last frame
    } pieces[] = {{0, 40, "\xFF\xFB\x90\x64 not a frame" + Junk(280, 1), true},
                  {40, 80, freeFormat + Junk(997, 2), false},
                  {80, all.size(), cutShort, true}};
    std::string stream;
    std::vector<FrameAt> changing;
    for (const auto& piece : pieces) {
        const std::vector<FrameAt> moved =
            gainfixtures::Shifted({all.begin() + ptrdiff_t(piece.first == 0 ? 1 : piece.first),
                                   all.begin() + ptrdiff_t(piece.last - (piece.lastChanges ? 0 : 1))},
                                  stream.size() - all[piece.first].offset);
        changing.insert(changing.end(), moved.begin(), moved.end());
        stream += Span(source, all, piece.first, piece.last) + piece.behind;
    }

    fixtures::TempDir dir;
    gainfixtures::OpenCopy copy(dir.Join("a.mp3"), stream);
    const GlobalGainChange change = ApplyGlobalGain(copy.File(), 3);
    EXPECT_EQ(change.frames, int64_t(changing.size()));
    EXPECT_FALSE(change.clamped);
    EXPECT_TRUE(copy.Bytes() == gainfixtures::WithGain(stream, changing, 3));
    EXPECT_EQ(ApplyGlobalGain(copy.File(), -3).frames, int64_t(changing.size()));
    EXPECT_TRUE(copy.Bytes() == stream);
}

// A stream too short for four frames counts when it ends with its last
// frame, as the stream probe takes it; followed by anything else, it is none.
// Behind junk, a run that short is none either, even at the end.
TEST(GainStreamTest, AFewFramesCountOnlyWhenTheyAreTheWholeStream) {
    const std::string source = gainfixtures::QuietMp3({"-b", "128", "-t"});
    const std::vector<FrameAt> all = gainfixtures::BackToBack(source);
    const std::string three = Span(source, all, 40, 43);
    std::string whole = three;
    const std::vector<FrameAt> at = gainfixtures::BackToBack(whole);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_EQ(ApplyInMemory(whole, 3).frames, 3);
    EXPECT_TRUE(whole == gainfixtures::WithGain(three, at, 3));
    std::string followed = three + "trailing bytes";
    EXPECT_EQ(ApplyInMemory(followed, 3).frames, 0);
    EXPECT_TRUE(followed == three + "trailing bytes");
    const std::string ten = Span(source, all, 20, 30);
    const std::string behindJunk = ten + "junk" + three;
    std::string changed = behindJunk;
    EXPECT_EQ(ApplyInMemory(changed, 3).frames, 9);  // the tenth is followed by junk
    const std::vector<FrameAt> nine = gainfixtures::BackToBack(ten.substr(0, ten.size() - all[29].size));
    EXPECT_TRUE(changed == gainfixtures::WithGain(behindJunk, nine, 3));
}

// Over 2 MiB of frames with CRCs behind junk of several lengths, so that the
// megabyte blocks end at different places in the frames: the file comes out
// as the same bytes changed in memory do.
TEST(GainFileTest, BlocksGiveTheBytesOfTheChangeInMemory) {
    const std::string source = gainfixtures::QuietMp3({"-b", "128", "-p"});
    const std::vector<FrameAt> audio = gainfixtures::AudioFrames(source);
    const std::string frames = Span(source, audio, 0, audio.size());
    std::string body;
    while (body.size() < (size_t{5} << 19)) body += frames;
    fixtures::TempDir dir;
    for (const size_t lead : {0, 1, 37, 211, 4099}) {
        SCOPED_TRACE("lead " + std::to_string(lead));
        const std::string stream = std::string(lead, 'J') + body;
        const std::vector<FrameAt> at = gainfixtures::BackToBack(stream, lead);
        ASSERT_EQ(at.back().offset + at.back().size, stream.size());
        std::string inMemory = stream;
        const GlobalGainChange memoryChange = ApplyInMemory(inMemory, 3);
        const std::string path = dir.Join("copy" + std::to_string(lead) + ".mp3");
        gainfixtures::OpenCopy copy(path, stream);
        const GlobalGainChange fileChange = ApplyGlobalGain(copy.File(), 3);
        EXPECT_EQ(fileChange.frames, int64_t(at.size()));
        EXPECT_EQ(fileChange.changedFrames, memoryChange.changedFrames);
        EXPECT_EQ(fileChange.largestRaise, memoryChange.largestRaise);
        EXPECT_EQ(fileChange.largestLowering, memoryChange.largestLowering);
        const std::string changed = copy.Bytes();
        EXPECT_TRUE(changed == inMemory);
        EXPECT_TRUE(gainfixtures::WithoutCrcs(changed, at) ==
                    gainfixtures::WithoutCrcs(gainfixtures::WithGain(stream, at, 3), at));
        if (lead == 37) {
            EXPECT_EQ(gainfixtures::CrcComplaints(dir, path), "");
        }
        EXPECT_EQ(ApplyGlobalGain(copy.File(), -3).changedFrames, fileChange.changedFrames);
        EXPECT_TRUE(copy.Bytes() == stream);
    }
}

}  // namespace
