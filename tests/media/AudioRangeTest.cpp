// Where the audio lies between tags, and that malformed tags never cost audio.
#include "media/AudioRange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Fixtures.h"

using namespace harvola;

namespace {

using fixtures::TagSpec;

// Shared base of the tests: each one glues tag bytes around the same encoded audio and hands the
// result to Find, then compares the offsets with the sizes of the pieces it glued. The end of a
// range is one past its last byte, so end minus begin is the length of the audio.
class AudioRangeTest : public testing::Test {
protected:
    // Encodes once for the whole suite. The folder is local and gone afterwards, which is fine
    // because the bytes have been read into audio_ by then.
    static void SetUpTestSuite() {
        fixtures::TempDir dir;
        audio_ = fixtures::ReadBytes(fixtures::EncodeMp3(dir, "a.mp3", 2.0, {"-V", "2", "-t"}));
    }

    // Gives the range of bytes as a file on disk. A range that depended on how the file is
    // buffered would fail here, in whichever test called. The check on opening is an EXPECT
    // because an ASSERT cannot stand in a function that returns a value.
    AudioRange Find(const std::string& bytes) {
        std::string path = dir_.Join("f.bin");
        fixtures::WriteBytes(path, bytes);
        // Through the windows a track is read with, and through none: both
        // must find the same range.
        auto windowed = WindowedFile::Open(path);
        auto direct = WindowedFile::Open(path, WindowedFile::Windows{});
        EXPECT_TRUE(windowed.has_value() && direct.has_value());
        const AudioRange range = FindAudioRange(*windowed);
        const AudioRange unwindowed = FindAudioRange(*direct);
        EXPECT_EQ(range.begin, unwindowed.begin);
        EXPECT_EQ(range.end, unwindowed.end);
        return range;
    }

    // One copy for all tests, so a test must only build new strings from it and never change it;
    // dir_ below is new for each test.
    static std::string audio_;
    fixtures::TempDir dir_;
};

std::string AudioRangeTest::audio_;

// Writes 28 bits as four bytes of seven bits, highest first, as ID3v2 states sizes: 100000 becomes
// 00 06 0D 20, since 6 * 16384 + 13 * 128 + 32 = 100000.
std::string Syncsafe(uint32_t value) {
    std::string out;
    for (int shift = 21; shift >= 0; shift -= 7) out += char((value >> shift) & 0x7F);
    return out;
}

std::string Little32(uint32_t value) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += char((value >> (8 * i)) & 0xFF);
    return out;
}

// A 32-byte footer: 8 of marker, four numbers of 4 bytes, 8 zeros. The size, which in APE counts
// the items and the footer but no header, is written as given, so it can contradict the bytes in
// front of it.
std::string ApeFooter(uint32_t size, uint32_t flags) {
    return "APETAGEX" + Little32(2000) + Little32(size) + Little32(1) + Little32(flags) + std::string(8, '\0');
}

TEST_F(AudioRangeTest, FindsAudioBetweenTagsOfEveryKind) {
    const std::string front = fixtures::Id3v2Tag({"a", "", "b", ""}, 3) +
                              fixtures::Id3v2TagFromFrames({}, 4, 20, /*footer=*/true);
    // Each tag hides the one before it, so the end is found only by taking tags off repeatedly,
    // whatever their order.
    const std::string back = fixtures::ApeTag({"t", "", "", ""}) + fixtures::Lyrics3v1("la la") +
                             fixtures::Id3v1Tag({"x", "", "", ""}) + fixtures::Lyrics3v2("words") +
                             fixtures::Id3v1Tag({"y", "", "", ""});
    AudioRange range = Find(front + audio_ + back);
    EXPECT_EQ(range.begin, front.size());
    EXPECT_EQ(range.end, front.size() + audio_.size());
    EXPECT_FALSE(range.IsWhole(front.size() + audio_.size() + back.size()));
}

TEST_F(AudioRangeTest, UntaggedFileIsWhole) {
    AudioRange range = Find(audio_);
    EXPECT_TRUE(range.IsWhole(audio_.size()));
}

// Each case: the file's bytes around the audio and how much of them is tag.
struct Layout {
    const char* name;
    std::string front;
    std::string back;
    size_t frontTag;  // bytes of front that are tag
    size_t backTag;   // bytes of back that are tag (at its end)
};

// A size that cannot be right makes the tag count as audio, so its row expects 0 tag bytes. The
// other rows fix how much a flag may add: an ID3v2.3 tag with the footer flag is 10 + 4 = 14
// bytes, not 24, and an APE tag whose announced header is absent is 10 + 32 = 42 bytes, not 74.
TEST_F(AudioRangeTest, MalformedTagsAreTakenAsAudio) {
    const std::string id3v1 = fixtures::Id3v1Tag({"t", "", "", ""});
    const std::string goodId3v2 = fixtures::Id3v2Tag({"t", "", "", ""}, 4);
    // Strings with zero bytes inside are given a length, as they would otherwise end at the first
    // zero. The Lyrics3 size that misses its marker says 20 where marker and fields take 11 + 3 +
    // 5 + 2 = 21 bytes.
    const std::vector<Layout> layouts = {
        {"ID3v2 size beyond the file", "ID3\x03" + std::string(2, '\0') + Syncsafe(0x0FFFFFFF), id3v1, 0, 128},
        {"ID3v2 size not syncsafe", std::string("ID3\x03\0\0\x00\x00\x80\x00", 10) + std::string(200, 'x'), "", 0, 0},
        {"ID3v2.3 footer flag is not a footer", std::string("ID3\x03\0\x10", 6) + Syncsafe(4) + "abcd", "", 14, 0},
        {"APE size beyond the file", "", ApeFooter(0x7FFFFFF0, 0), 0, 0},
        {"APE size below its footer", "", ApeFooter(8, 0), 0, 0},
        {"APE footer cut short", "", ApeFooter(64, 0).substr(0, 20), 0, 0},
        {"APE reaching into the front tag", goodId3v2, ApeFooter(uint32_t(audio_.size() + 32 + 10), 0),
         goodId3v2.size(), 0},
        {"APE header flagged but missing", "", "item-bytes" + ApeFooter(42, 0x80000000u), 0, 42},
        {"Lyrics3 v2 size not digits", "", "LYRICSBEGINLYR00002hi0000x9LYRICS200", 0, 0},
        {"Lyrics3 v2 size misses the begin marker", "", "LYRICSBEGINLYR00002hi000020LYRICS200", 0, 0},
        {"Lyrics3 v2 size beyond the file", "", "999999LYRICS200", 0, 0},
        {"Lyrics3 v1 end without begin", "", "some words LYRICSEND", 0, 0},
        {"ID3v1 repeated", "", id3v1 + id3v1 + id3v1, 0, 3 * 128},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::string bytes = layout.front + audio_ + layout.back;
        AudioRange range = Find(bytes);
        EXPECT_EQ(range.begin, layout.frontTag);
        EXPECT_EQ(range.end, bytes.size() - layout.backTag);
    }
}

// A copy holds the bytes of the range; finding the range again in them must
// leave them whole, or the copy is taken to keep tags. Tags that claim more
// than the file holds are read only as far as the file goes, so the first
// range can end a tag early and leave another at the copy's edge.
TEST_F(AudioRangeTest, RangeOfTheRangeIsWhole) {
    // An ID3v2.4 header whose stated size has nothing to do with the frames behind it. The cases
    // need 100000 to stay larger than the rest of the file.
    const auto claimingTooMuch = [](const std::string& frames) {
        return std::string("ID3\x04\0\0", 6) + Syncsafe(100000) + frames;
    };
    const std::string title = fixtures::Id3v2Frame("TIT2", std::string("\x03title", 6), 4);
    const std::string artist = fixtures::Id3v2Frame("TPE1", std::string("\x03artist", 7), 4);
    const std::string id3v1 = fixtures::Id3v1Tag({"t", "", "", ""});
    const std::string firstTag = claimingTooMuch(title);
    const std::string secondTag = claimingTooMuch(artist);
    // A frame whose body takes in the audio and the ID3v1 tag, ending exactly with the file. Once
    // ID3v1 is taken off the end, the frame runs 128 bytes too far, so the expected range starts
    // at its header rather than behind it.
    const std::string swallowing = fixtures::Id3v2Frame("PRIV", audio_ + id3v1, 4);
    const struct {
        const char* name;
        std::string bytes;
        uint64_t begin, end;
    } cases[] = {
        {"two tags claiming more than the file, one behind the other's frames", firstTag + secondTag + audio_,
         firstTag.size() + secondTag.size(), firstTag.size() + secondTag.size() + audio_.size()},
        {"a tag claiming more than the file, its last frame running into ID3v1", firstTag + swallowing,
         firstTag.size(), firstTag.size() + swallowing.size() - id3v1.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AudioRange range = Find(c.bytes);
        EXPECT_EQ(range.begin, c.begin);
        EXPECT_EQ(range.end, c.end);
        const std::string copy = c.bytes.substr(range.begin, range.end - range.begin);
        // Had the first range stopped after firstTag in the two-tag case, the copy would start
        // with secondTag and lose it on this second pass.
        EXPECT_TRUE(Find(copy).IsWhole(copy.size()));
    }
}

// With nothing but tags the range is empty, and its place matters: behind an ID3v2 tag, as begin =
// end = its size, but at 0 when the tags are of the kinds that sit at the end. Four bytes of a
// header are no tag and stay in the range.
TEST_F(AudioRangeTest, TinyFilesAndFilesOfOnlyTags) {
    const std::string id3v2 = fixtures::Id3v2Tag({"t", "", "", ""}, 3);
    const struct {
        const char* name;
        std::string bytes;
        uint64_t begin, end;
    } cases[] = {
        {"empty file", "", 0, 0},
        {"ID3v2 header cut short", "ID3\x04", 0, 4},
        {"ID3v1 only", fixtures::Id3v1Tag({"t", "", "", ""}), 0, 0},
        {"ID3v2 only", id3v2, id3v2.size(), id3v2.size()},
        {"APE and Lyrics3", fixtures::ApeTag({"t", "", "", ""}) + fixtures::Lyrics3v2("x"), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AudioRange range = Find(c.bytes);
        EXPECT_EQ(range.begin, c.begin);
        EXPECT_EQ(range.end, c.end);
    }
}

}  // namespace
