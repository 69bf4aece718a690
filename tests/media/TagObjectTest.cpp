// Stream facts, tag texts and stripping, on MP3 files made by lame.
#include "media/TagObject.h"
#include "media/TagStrip.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/Fixtures.h"

using namespace harvola;

namespace {

using fixtures::TagSpec;
using fixtures::TextEncoding;
namespace fs = std::filesystem;

// Walks the text character by character: the lead byte gives the length, and the bytes after it
// must be continuation bytes. E5 A4 9C gives length 3 and passes as one character. Empty text is
// valid.
bool IsValidUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        // Length 0 marks a byte that cannot start a character: 80 to BF are continuation bytes, C0
        // and C1 could only start overlong forms, and F5 and up would lie beyond U+10FFFF.
        size_t length = b < 0x80 ? 1 : b < 0xC2 ? 0 : b <= 0xDF ? 2 : b <= 0xEF ? 3 : b <= 0xF4 ? 4 : 0;
        // Checked before the loop below, so that text[i + k] stays inside the string; a character
        // cut off at the end of the text fails here.
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

// Texts as one string, so a mismatch shows every field.
std::string Show(const TrackTexts& t) {
    // The quotes make an empty field and trailing blanks visible. Tests compare the strings of two
    // objects, and Show({}) stands for four empty fields.
    return "title \"" + t.title + "\", subtitle \"" + t.subtitle + "\", artist \"" + t.artist + "\", album \"" +
           t.album + "\"";
}

// A case's description as a test name.
std::string TestName(std::string name) {
    // googletest takes only letters, digits and underscores in the name of a parameterized test,
    // so "ID3v2.4 with footer" becomes "ID3v2_4_with_footer". Names within a suite must still
    // differ after this.
    for (char& ch : name) {
        // The cast matters: isalnum is undefined for negative values, which a plain char can hold.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

// A deterministic run of bytes that is no audio at all.
std::string PseudoRandomBytes(uint32_t seed, size_t size) {
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        // A linear congruential step modulo 2^32, relying on the wrap of unsigned arithmetic, so a
        // seed gives the same bytes on every platform. Seed 0 works too: the first state is then
        // 1013904223, or 0x3C6EF35F.
        seed = seed * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        out += char(seed >> 24);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Stream facts

struct Encoding {
    // Used unchanged as the test's name, so letters, digits and underscores only, and different
    // for each encoding.
    const char* name;
    std::vector<std::string> lameArgs;
    // The length of the sound before encoding; the test expects this value rounded to whole
    // seconds.
    double seconds;
    int sampleRate;
    // True wherever an average bit rate is expected, which includes ABR; false where the reported
    // value has to be 0.
    bool vbr;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Encoding.
void PrintTo(const Encoding& e, std::ostream* out) { *out << e.name; }

class Mp3HeaderInfoTest : public testing::TestWithParam<Encoding> {
protected:
    fixtures::TempDir dir_;
};

TEST_P(Mp3HeaderInfoTest, LengthAndBitRateMatchTheEncoding) {
    const Encoding& e = GetParam();
    std::string path = fixtures::EncodeMp3(dir_, "a.mp3", e.seconds, e.lameArgs, e.sampleRate);
    TagObject tags;
    ASSERT_TRUE(tags.Read(path));
    auto info = tags.GetMp3HeaderInfo();
    ASSERT_TRUE(info.has_value());
    // lround rounds to the nearest second: 12.7 s must give 13, 10.48 s must give 10 and 10.52 s
    // must give 11.
    EXPECT_EQ(info->time, std::lround(e.seconds));
    // A constant rate is reported as 0, so the field also tells whether the stream is variable,
    // and there is no average to compare.
    if (!e.vbr) {
        EXPECT_EQ(info->vbrBitrate, 0);
        return;
    }
    // The average is what the file holds per second of audio; lame adds
    // under a tenth of a second of delay and padding.
    const double bitsPerSecond = fixtures::ReadBytes(path).size() * 8.0 / e.seconds;
    // The value is in bits per second; one in kbit/s would fall below this bound.
    EXPECT_GT(info->vbrBitrate, 8000);
    // The file size also counts the header frame, if there is one, and lame's delay and padding. A
    // tenth of a second is about 1% of 9.2 s, so 4% leaves room without hiding a wrong average.
    EXPECT_NEAR(info->vbrBitrate, bitsPerSecond, bitsPerSecond * 0.04);
}

// Most durations sit well away from half seconds. The two close to one need
// the exact length: every frame counted, and the encoder delay and padding
// from the LAME tag (25-80 ms) taken off.
INSTANTIATE_TEST_SUITE_P(
    Encoders, Mp3HeaderInfoTest,
    testing::Values(Encoding{"CbrWithInfoFrame", {"-b", "128"}, 12.7, 44100, false},
                    Encoding{"CbrWithoutInfoFrame", {"-b", "128", "-t"}, 12.7, 44100, false},
                    Encoding{"MonoCbr", {"-m", "m", "-b", "64"}, 4.2, 44100, false},
                    Encoding{"VbrWithXingFrame", {"-V", "2"}, 12.7, 44100, true},
                    Encoding{"VbrWithoutXingFrame", {"-V", "2", "-t"}, 12.7, 44100, true},
                    Encoding{"Abr", {"--abr", "96"}, 9.2, 44100, true},
                    Encoding{"Mpeg2Vbr", {"-V", "5"}, 31.0, 22050, true},
                    Encoding{"Mpeg2Cbr", {"-b", "32"}, 9.2, 22050, false},
                    Encoding{"Mpeg25Cbr", {"-b", "16"}, 7.3, 8000, false},
                    Encoding{"JustBelowHalfSecond", {"-V", "2"}, 10.48, 44100, true},
                    Encoding{"Mpeg2JustAboveHalfSecond", {"-V", "5"}, 10.52, 22050, true}),
    [](const testing::TestParamInfo<Encoding>& info) { return std::string(info.param.name); });

class StreamTest : public testing::Test {
protected:
    // Reads with a fresh object each time, so no result depends on the file before. A failed read
    // is recorded with EXPECT because ASSERT cannot be used in a function that returns a value;
    // callers must therefore check the optional before using it.
    std::optional<Mp3HeaderInfo> Inspect(const std::string& path) {
        TagObject tags;
        EXPECT_TRUE(tags.Read(path));
        return tags.GetMp3HeaderInfo();
    }

    fixtures::TempDir dir_;
};

// Xing/Info/VBRI frames describe the stream; counting one as audio would add
// its bit rate to the average and turn CBR into VBR.
TEST_F(StreamTest, HeaderFrameIsNotCountedAsAudio) {
    // Two pairs of the same sound and settings: -t makes lame leave out the header frame, so
    // within a pair any difference in the result comes from that frame.
    auto cbr = Inspect(fixtures::EncodeMp3(dir_, "info.mp3", 5.3, {"-b", "128"}));
    auto bareCbr = Inspect(fixtures::EncodeMp3(dir_, "bare.mp3", 5.3, {"-b", "128", "-t"}));
    auto vbr = Inspect(fixtures::EncodeMp3(dir_, "xing.mp3", 5.3, {"-V", "2"}));
    std::string barePath = fixtures::EncodeMp3(dir_, "barevbr.mp3", 5.3, {"-V", "2", "-t"});
    auto bareVbr = Inspect(barePath);
    // Must come before the lines that dereference the four optionals; a failure here ends the
    // test.
    ASSERT_TRUE(cbr && bareCbr && vbr && bareVbr);
    EXPECT_EQ(cbr->vbrBitrate, 0);
    EXPECT_EQ(bareCbr->vbrBitrate, 0);
    // A matching Xing frame gives the average from the stream's size, a
    // walk from the frames' bit rates: they differ by the padding bytes only.
    EXPECT_NEAR(vbr->vbrBitrate, bareVbr->vbrBitrate, bareVbr->vbrBitrate / 200);

    // A VBRI frame as Fraunhofer encoders write it: a 128 kbps frame of the
    // stream's kind with "VBRI" 32 bytes after its header.
    std::string audio = fixtures::ReadBytes(barePath);
    // 417 bytes is the length of an unpadded 128 kbps frame at 44.1 kHz: 144 * 128000 / 44100 =
    // 417.96, rounded down. With any other length the first real frame would not start where this
    // header says the next one does.
    std::string vbri(417, '\0');
    // The sync, version, layer and channel mode are copied from the real stream, so that the
    // made-up frame fits the ones behind it.
    vbri[0] = audio[0];
    vbri[1] = audio[1];
    // The mask 0x0C keeps just the two sample rate bits, which also clears the padding bit. A
    // third byte of 0xB2, for example, becomes 0x90.
    vbri[2] = char(0x90 | (audio[2] & 0x0C));  // 128 kbps, same sample rate, no padding
    vbri[3] = audio[3];
    // Offset 36 is the 4 header bytes plus 32.
    vbri.replace(36, 4, "VBRI");
    // The version is a 16-bit big-endian number in bytes 40 and 41, so this sets its low byte. The
    // byte and frame counts further on stay zero, so the frame gives no usable length.
    vbri[41] = 1;  // version
    std::string vbriPath = dir_.Join("vbri.mp3");
    fixtures::WriteBytes(vbriPath, vbri + audio);
    auto withVbri = Inspect(vbriPath);
    ASSERT_TRUE(withVbri);
    // Equal, not merely near: the audio frames are the same as in the bare file, and counting the
    // extra 128 kbps frame would shift the average.
    EXPECT_EQ(withVbri->vbrBitrate, bareVbr->vbrBitrate);
    EXPECT_EQ(withVbri->time, bareVbr->time);
}

TEST_F(StreamTest, AnInfoFrameCountsOnlyWhileItMatchesTheStream) {
    // Once with a variable and once with a constant rate, since lame writes its header frame for
    // both.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-V", "2"}, {"-b", "128"}}) {
        std::string path = fixtures::EncodeMp3(dir_, "whole.mp3", 12.7, args);
        std::string bytes = fixtures::ReadBytes(path);
        auto whole = Inspect(path);
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->time, 13);

        // Cut to 60%: the frame count in front no longer holds.
        fixtures::WriteBytes(path, bytes.substr(0, bytes.size() * 6 / 10));
        auto cut = Inspect(path);
        ASSERT_TRUE(cut);
        // 60% of 12.7 s is 7.6 s, which rounds to 8. The margin of 1 is there because at a
        // variable rate 60% of the bytes need not hold 60% of the time.
        EXPECT_NEAR(cut->time, 8, 1);
        // The cut must not change the verdict either: a variable stream stays variable and a
        // constant one stays at 0.
        EXPECT_EQ(cut->vbrBitrate != 0, whole->vbrBitrate != 0);

        // Bytes that are neither frames nor tags behind the audio.
        fixtures::WriteBytes(path, bytes + std::string(3000, '\x55'));
        auto extended = Inspect(path);
        ASSERT_TRUE(extended);
        EXPECT_EQ(extended->time, 13);
    }
}

TEST_F(StreamTest, TagsAroundTheAudioDoNotChangeTheStreamFacts) {
    std::string path = fixtures::EncodeMp3(dir_, "a.mp3", 6.6, {"-V", "4"});
    auto bare = Inspect(path);
    fixtures::AddId3v2(path, {"t", "s", "a", "b"}, 3);
    fixtures::AddId3v2(path, {"older", "", "", ""}, 4);
    fixtures::AddApe(path, {"t", "", "a", ""});
    fixtures::AddLyrics3v2(path, std::string(3000, 'l'));
    // Added last because an ID3v1 tag is the last 128 bytes of a file; Lyrics3 belongs directly in
    // front of it.
    fixtures::AddId3v1(path, {"t", "", "a", "b"});
    auto tagged = Inspect(path);
    ASSERT_TRUE(bare && tagged);
    EXPECT_EQ(tagged->time, bare->time);
    EXPECT_EQ(tagged->vbrBitrate, bare->vbrBitrate);
}

TEST_F(StreamTest, JunkInFrontOfTheFramesIsSkipped) {
    std::string path = fixtures::EncodeMp3(dir_, "a.mp3", 8.3, {"-b", "128", "-t"});
    // With -t there is no header frame to go by either, so the first audio frame has to be found
    // behind the 300 bytes.
    fixtures::PrependBytes(path, PseudoRandomBytes(7, 300));
    auto info = Inspect(path);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->time, 8);
    EXPECT_EQ(info->vbrBitrate, 0);
}

TEST_F(StreamTest, StreamOfAFewFramesIsStillAStream) {
    std::string frames = fixtures::ReadBytes(fixtures::EncodeMp3(dir_, "a.mp3", 3.0, {"-b", "128", "-t"}));
    std::string path = dir_.Join("short.mp3");
    fixtures::WriteBytes(path, frames.substr(0, 417 + 418));  // 44.1 kHz 128 kbps: 417 or 418 bytes each
    auto info = Inspect(path);
    ASSERT_TRUE(info);
    // Two frames of 1152 samples at 44.1 kHz last about 0.05 s, which rounds to 0. That the
    // optional holds a value is therefore what tells a very short stream from none.
    EXPECT_EQ(info->time, 0);
    EXPECT_EQ(info->vbrBitrate, 0);
}

// Two genuine frames in a sea of noise are no stream: real streams are
// frames back to back.
TEST_F(StreamTest, StrayFramesInNoiseAreNoStream) {
    std::string frames = fixtures::ReadBytes(fixtures::EncodeMp3(dir_, "a.mp3", 3.0, {"-b", "128", "-t"}));
    std::string path = dir_.Join("noise.mp3");
    // The same two frames as in the test of a short stream, where they do count; only the noise on
    // both sides makes the difference.
    fixtures::WriteBytes(path, PseudoRandomBytes(3, 1000) + frames.substr(0, 417 + 418) + PseudoRandomBytes(4, 1000));
    EXPECT_FALSE(Inspect(path).has_value());
}

TEST_F(StreamTest, FilesWithoutMpegAudioHaveNoHeaderInfo) {
    struct Case {
        const char* name;
        std::string path;
    };
    std::string wav = dir_.Join("a.wav");
    fixtures::WriteWav(wav, 2.0);
    std::string empty = dir_.Join("empty.mp3");
    fixtures::WriteBytes(empty, "");
    std::string text = dir_.Join("text.mp3");
    fixtures::WriteBytes(text, "This is not an MP3 file at all.\n");
    std::string onlyTags = dir_.Join("tags.mp3");
    // A front tag directly followed by an end tag, with not one byte of audio between them.
    fixtures::WriteBytes(onlyTags, fixtures::Id3v2Tag({"t", "", "", ""}) + fixtures::Id3v1Tag({"t", "", "", ""}));
    std::vector<Case> cases = {
        {"Ogg Vorbis", fixtures::EncodeOgg(dir_, "a.ogg", 10.0)},
        {"WAV", wav},
        {"empty", empty},
        {"text", text},
        {"only tags", onlyTags},
    };
    // The seed also sets the size, from 4 KB to 80 KB. Random data that long can be expected to
    // hold dozens of frame sync patterns by chance, and none of them may be taken for a stream.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        std::string path = dir_.Join("random" + std::to_string(seed) + ".mp3");
        fixtures::WriteBytes(path, PseudoRandomBytes(seed, 4096 * seed));
        cases.push_back({"pseudo-random bytes", path});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.path);
        TagObject tags;
        // Having no MPEG audio is not a read failure: the read succeeds and the object counts as
        // filled, but there is no header info.
        EXPECT_TRUE(tags.Read(c.path));
        EXPECT_FALSE(tags.IsEmpty());
        EXPECT_FALSE(tags.GetMp3HeaderInfo().has_value());
    }
}

// ---------------------------------------------------------------------------
// Linking

TEST(TagObjectLinkTest, UnreadablePathLeavesTheObjectEmpty) {
    fixtures::TempDir dir;
    std::string mp3 = fixtures::EncodeMp3(dir, "a.mp3", 2.2, {"-b", "128"});
    fixtures::AddId3v2(mp3, {"Title", "", "Artist", ""});
    // A path that does not exist and one that is a folder.
    for (const std::string& bad : {dir.Join("missing.mp3"), dir.Path()}) {
        SCOPED_TRACE(bad);
        TagObject tags;
        // The object is filled from a good file first; without that, the checks after the failed
        // read would also pass for an object that kept its old contents.
        ASSERT_TRUE(tags.Read(mp3));
        EXPECT_FALSE(tags.Read(bad));
        EXPECT_TRUE(tags.IsEmpty());
        EXPECT_FALSE(tags.GetMp3HeaderInfo().has_value());
        EXPECT_EQ(Show(tags.GetTexts()), Show({}));
    }
}

TEST(TagObjectLinkTest, ClearForgetsEverything) {
    fixtures::TempDir dir;
    std::string mp3 = fixtures::EncodeMp3(dir, "a.mp3", 2.2, {"-b", "128"});
    fixtures::AddId3v2(mp3, {"Title", "", "Artist", ""});
    TagObject tags;
    EXPECT_TRUE(tags.IsEmpty());
    ASSERT_TRUE(tags.Read(mp3));
    EXPECT_FALSE(tags.IsEmpty());
    EXPECT_EQ(tags.GetTexts().title, "Title");
    tags.Clear();
    EXPECT_TRUE(tags.IsEmpty());
    EXPECT_FALSE(tags.GetMp3HeaderInfo().has_value());
    EXPECT_EQ(Show(tags.GetTexts()), Show({}));
}

TEST(TagObjectLinkTest, RelinkingReplacesWhatWasRead) {
    fixtures::TempDir dir;
    std::string tagged = fixtures::EncodeMp3(dir, "a.mp3", 2.2, {"-b", "128"});
    fixtures::AddId3v2(tagged, {"Title", "Sub", "Artist", "Album"});
    std::string ogg = fixtures::EncodeOgg(dir, "b.ogg", 2.0);
    TagObject tags;
    ASSERT_TRUE(tags.Read(tagged));
    // Read again without Clear in between: the second read itself has to drop the header info and
    // texts of the first file.
    ASSERT_TRUE(tags.Read(ogg));
    EXPECT_FALSE(tags.GetMp3HeaderInfo().has_value());
    EXPECT_EQ(Show(tags.GetTexts()), Show({}));
}

// One object serves a whole build; nothing learnt from one file may colour
// the next: the LAME tag's delay, a stream's format, its tags.
TEST(TagObjectLinkTest, AReusedObjectReadsEachFileAsAFreshOneWould) {
    fixtures::TempDir dir;
    // Neighbours differ in sample rate, header frame, format and tags. bare.mp3 has no LAME tag
    // and a length close to half a second, so a delay carried over from lame.mp3 could change how
    // it rounds.
    std::vector<std::string> paths = {
        fixtures::EncodeMp3(dir, "lame.mp3", 10.52, {"-V", "5"}, 22050),
        fixtures::EncodeMp3(dir, "bare.mp3", 10.48, {"-V", "2", "-t"}),
        fixtures::EncodeOgg(dir, "c.ogg", 2.0),
        fixtures::EncodeMp3(dir, "cbr.mp3", 4.2, {"-m", "m", "-b", "64"}),
        fixtures::EncodeMp3(dir, "low.mp3", 7.3, {"-b", "16", "-t"}, 8000),
    };
    // The indexes 0 and 3 depend on the order of the list above: lame.mp3 and cbr.mp3 get the
    // tags.
    fixtures::AddId3v2(paths[0], {"Title", "Sub", "Artist", "Album"});
    fixtures::AddId3v1(paths[3], {"Old", "", "Band", "Record"});
    TagObject reused;
    // The second round adds the step from the last file back to the first, and reads every file
    // again after the object has seen all the others.
    for (int round = 0; round < 2; ++round) {
        for (const std::string& path : paths) {
            // The yardstick: an object that has read nothing but this file.
            TagObject fresh;
            ASSERT_TRUE(fresh.Read(path));
            ASSERT_TRUE(reused.Read(path));
            auto expected = fresh.GetMp3HeaderInfo();
            auto got = reused.GetMp3HeaderInfo();
            ASSERT_EQ(got.has_value(), expected.has_value()) << path;
            if (expected) {
                EXPECT_EQ(got->time, expected->time) << path;
                EXPECT_EQ(got->vbrBitrate, expected->vbrBitrate) << path;
            }
            EXPECT_EQ(Show(reused.GetTexts()), Show(fresh.GetTexts())) << path;
        }
    }
}

// ---------------------------------------------------------------------------
// Texts

std::string Frame3(const char* id, const std::string& body) { return fixtures::Id3v2Frame(id, body, 3); }
std::string Frame4(const char* id, const std::string& body) { return fixtures::Id3v2Frame(id, body, 4); }
// The argument is single-byte text such as "Caf\xE9", not UTF-8, whereas Utf16 below is given
// UTF-8 text.
std::string Latin1(const std::string& bytes) { return fixtures::TextFrameBody(bytes, TextEncoding::Latin1); }
std::string Utf16(const std::string& text) { return fixtures::TextFrameBody(text, TextEncoding::Utf16); }
// A picture frame body of bytes bytes, larger than any window the reader keeps.
std::string Picture(size_t bytes) {
    // The explicit length 16 keeps the zero bytes, at the first of which the literal would
    // otherwise end. The bytes are the text encoding, the MIME type and its terminator, picture
    // type 3, an empty description, and the two bytes that start a JPEG.
    std::string body("\0image/jpeg\0\x03\0\xFF\xD8", 16);
    // The filler stays within 0 to 250, so it holds no 0xFF and cannot imitate a frame sync. As
    // 251 is prime, the pattern repeats only every 251 bytes.
    for (size_t i = 0; body.size() < bytes; ++i) body += static_cast<char>(i * 131 % 251);
    return body;
}

struct TextCase {
    // Free text, turned into a test name by TestName.
    const char* name;
    std::string front;  // tags in front of the audio
    std::string back;   // tags behind it
    // In UTF-8, whatever encoding the tag itself uses; fields the tags do not give are expected
    // empty.
    TrackTexts expected;
};

// Besides the encodings, the cases fix which text wins. An ID3v2 text goes before ID3v1, field by
// field, and an empty ID3v2 artist is filled from ID3v1. Of two frames with the same id the last
// counts, of several values in one frame the first, and of two ID3v2 tags the first, whose missing
// artist is not taken from the second.
std::vector<TextCase> TextCases() {
    // Five characters of three bytes each, 15 bytes in all, so the text also fits whole into a
    // 30-byte ID3v1 field.
    const std::string japanese = "\xE5\xA4\x9C\xE3\x81\xAB\xE9\xA7\x86\xE3\x81\x91\xE3\x82\x8B";  // 夜に駆ける
    // Some literals are split because a hex escape swallows every hex digit after it: "\x93" "Cr"
    // must not become "\x93C". The five bytes in "Holes" have no character in Windows-1252, so
    // each gives U+FFFD, as does each lone surrogate, D800 and DC00. In the cut ID3v1 title, 29
    // letters and a two-byte character make 31 bytes; the field holds 30, and the half character
    // left over must be dropped.
    return {
        {"ID3v1 alone", "", fixtures::Id3v1Tag({"Title One", "", "Some Artist", "An Album"}),
         {"Title One", "", "Some Artist", "An Album"}},
        {"ID3v2.3 Latin-1 read as Windows-1252",
         fixtures::Id3v2TagFromFrames({Frame3("TIT2", Latin1("Price \x80 5 Caf\xE9")),
                                       Frame3("TPE1", Latin1("M\xF6tley \x93" "Cr\xFC" "e\x94")),
                                       Frame3("TALB", Latin1("Holes \x81\x8D\x8F\x90\x9D"))},
                                      3),
         "",
         {"Price \xE2\x82\xAC 5 Caf\xC3\xA9", "",
          "M\xC3\xB6tley \xE2\x80\x9C" "Cr\xC3\xBC" "e\xE2\x80\x9D",
          "Holes \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}},
        {"ID3v2.3 UTF-16 by TagLib",
         fixtures::Id3v2Tag({"Mot\xC3\xB6rhead", japanese, "Ace \xF0\x9F\x82\xA1", "A"}, 3, TextEncoding::Utf16), "",
         {"Mot\xC3\xB6rhead", japanese, "Ace \xF0\x9F\x82\xA1", "A"}},
        {"ID3v2.4 UTF-8 by TagLib",
         fixtures::Id3v2Tag({japanese, "Sub", "Mot\xC3\xB6rhead", "B"}, 4, TextEncoding::Utf8), "",
         {japanese, "Sub", "Mot\xC3\xB6rhead", "B"}},
        {"ID3v2.4 UTF-16BE by TagLib", fixtures::Id3v2Tag({japanese, "", "x", ""}, 4, TextEncoding::Utf16BE), "",
         {japanese, "", "x", ""}},
        {"ID3v2.4 Latin-1 by TagLib", fixtures::Id3v2Tag({"Mot\xC3\xB6rhead", "", "", ""}, 4, TextEncoding::Latin1),
         "", {"Mot\xC3\xB6rhead", "", "", ""}},
        {"ID3v2.2", fixtures::Id3v2TagFromFrames({fixtures::Id3v2Frame("TT2", Latin1("Old \xE9"), 2),
                                                  fixtures::Id3v2Frame("TT3", Utf16("Sub"), 2),
                                                  fixtures::Id3v2Frame("TP1", Utf16(japanese), 2),
                                                  fixtures::Id3v2Frame("TAL", Latin1("Alb"), 2)},
                                                 2),
         "", {"Old \xC3\xA9", "Sub", japanese, "Alb"}},
        {"last of two TIT2 wins",
         fixtures::Id3v2TagFromFrames({Frame3("TIT2", Latin1("First")), Frame3("TPE1", Latin1("Artist")),
                                       Frame3("TIT2", Utf16("Second"))},
                                      3),
         "", {"Second", "", "Artist", ""}},
        {"ID3v1 fills what ID3v2 lacks",
         fixtures::Id3v2TagFromFrames({Frame3("TIT2", Latin1("From v2")), Frame3("TPE1", Latin1(""))}, 3),
         fixtures::Id3v1Tag({"From v1", "", "v1 artist", "v1 album"}), {"From v2", "", "v1 artist", "v1 album"}},
        {"ID3v1 valid UTF-8 and Windows-1252", "",
         fixtures::Id3v1TagRaw("Mot\xC3\xB6rhead", "Caf\xE9 \x80", japanese),
         {"Mot\xC3\xB6rhead", "", "Caf\xC3\xA9 \xE2\x82\xAC", japanese}},
        {"ID3v1 UTF-8 cut inside a character", "",
         fixtures::Id3v1TagRaw(std::string(29, 'a') + "\xC3\xA9", "", "trailing spaces   "),
         {std::string(29, 'a'), "", "", "trailing spaces"}},
        {"ID3v1 behind APE and Lyrics3", "",
         fixtures::ApeTag({"ape", "", "ape", "ape"}) + fixtures::Lyrics3v2("la") +
             fixtures::Id3v1Tag({"v1", "", "", ""}),
         {"v1", "", "", ""}},
        {"compressed ID3v2.3 frame",
         fixtures::Id3v2TagFromFrames({fixtures::CompressedId3v23Frame("TIT2", Utf16("Squeezed " + japanese)),
                                       Frame3("TPE1", Latin1("Plain"))},
                                      3),
         "", {"Squeezed " + japanese, "", "Plain", ""}},
        {"first of several values",
         fixtures::Id3v2TagFromFrames(
             {Frame4("TPE1", fixtures::TextFrameBody(std::string("One\0Two", 7), TextEncoding::Utf8))}, 4),
         "", {"", "", "One", ""}},
        {"lone UTF-16 surrogates",
         fixtures::Id3v2TagFromFrames({Frame3("TIT2", std::string("\x01\xFF\xFE" "A\0\x00\xD8" "B\0\x00\xDC", 11))}, 3),
         "", {"A\xEF\xBF\xBD" "B\xEF\xBF\xBD", "", "", ""}},
        {"ID3v2.4 with footer",
         fixtures::Id3v2TagFromFrames({Frame4("TALB", Latin1("Footed"))}, 4, 8, /*footer=*/true), "",
         {"", "", "", "Footed"}},
        {"ID3v2.3 texts around cover art and private frames",
         fixtures::Id3v2TagFromFrames({Frame3("APIC", Picture(70000)), Frame3("TIT2", Latin1("Behind the picture")),
                                       Frame3("PRIV", "owner\0" + std::string(300, 'p')), Frame3("TPE1", Utf16(japanese)),
                                       Frame3("APIC", Picture(20000)), Frame3("TALB", Latin1("Last"))},
                                      3, 4096),
         "", {"Behind the picture", "", japanese, "Last"}},
        {"compressed text behind cover art",
         fixtures::Id3v2TagFromFrames({Frame3("APIC", Picture(70000)),
                                       fixtures::CompressedId3v23Frame("TALB", Utf16("Packed " + japanese)),
                                       Frame3("TIT3", Latin1("Sub"))},
                                      3),
         "", {"", "Sub", "", "Packed " + japanese}},
        {"ID3v2.4 texts around cover art",
         fixtures::Id3v2TagFromFrames({Frame4("TPE1", Latin1("Before")), Frame4("APIC", Picture(200000)),
                                       Frame4("TIT2", fixtures::TextFrameBody(japanese, TextEncoding::Utf8))},
                                      4),
         "", {japanese, "", "Before", ""}},
        {"first of two ID3v2 tags is read",
         fixtures::Id3v2Tag({"New", "", "", ""}, 4) + fixtures::Id3v2Tag({"Old", "", "Old artist", ""}, 3), "",
         {"New", "", "", ""}},
    };
}

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class TextTest : public testing::TestWithParam<TextCase> {
protected:
    // Runs once before the first case, so lame encodes a single file for the whole table. The
    // audio is kept as bytes because the folder is local to this function.
    static void SetUpTestSuite() {
        fixtures::TempDir dir;
        audio_ = fixtures::ReadBytes(fixtures::EncodeMp3(dir, "a.mp3", 1.0, {"-b", "128"}));
    }
    static std::string audio_;
    fixtures::TempDir dir_;
};

// A static member that is not inline needs this definition outside the class.
std::string TextTest::audio_;

TEST_P(TextTest, ReadsTheTexts) {
    const TextCase& c = GetParam();
    std::string path = dir_.Join("a.mp3");
    fixtures::WriteBytes(path, c.front + audio_ + c.back);
    TagObject tags;
    ASSERT_TRUE(tags.Read(path));
    EXPECT_EQ(Show(tags.GetTexts()), Show(c.expected));
    // The tags must not hide the audio either, even when a picture of 200000 bytes stands in front
    // of it.
    EXPECT_TRUE(tags.GetMp3HeaderInfo().has_value());
}

INSTANTIATE_TEST_SUITE_P(Tags, TextTest, testing::ValuesIn(TextCases()),
                         [](const auto& info) { return TestName(info.param.name); });

// Tag bytes from hostile or broken writers: the reader must survive and still
// hand out valid UTF-8.
TEST(TagGarbageTest, BrokenTagsNeverCrashAndGiveValidUtf8) {
    fixtures::TempDir dir;
    const std::string audio = fixtures::ReadBytes(fixtures::EncodeMp3(dir, "a.mp3", 1.0, {"-b", "128"}));
    // Four breakages made by hand: an unknown encoding byte; half a byte order mark next to a
    // frame with no body at all; a frame cut after 12 bytes, 10 of them its header; and the flag
    // 0x0080, which in ID3v2.3 marks a frame as compressed, on a body that is not.
    std::vector<std::string> fronts = {
        fixtures::Id3v2TagFromFrames({Frame3("TIT2", std::string("\x07garbage encoding", 17))}, 3),
        fixtures::Id3v2TagFromFrames({Frame3("TIT2", std::string("\x01\xFF", 2)), Frame3("TPE1", "")}, 3),
        fixtures::Id3v2TagFromFrames({Frame3("TIT2", Utf16("x")).substr(0, 12)}, 3),
        fixtures::Id3v2TagFromFrames({fixtures::Id3v2Frame("TIT2", "\x01\xFF\xFE\x00", 3, 0x0080)}, 3),
    };
    // 40 seeds in three tag versions make 120 more tags, with bodies from 23 to 296 bytes.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        for (int version : {2, 3, 4}) {
            std::string body = PseudoRandomBytes(seed, 16 + seed * 7);
            // Random bytes behind frame ids the reader looks for.
            body.replace(0, 4, version == 2 ? "TT2\x01" : "TIT2");
            fronts.push_back(fixtures::Id3v2TagFromFrames({body}, version));
        }
    }
    for (size_t i = 0; i < fronts.size(); ++i) {
        SCOPED_TRACE(i);
        std::string path = dir.Join("g.mp3");
        // The random texts are 30 bytes long, the full width of an ID3v1 field, and use different
        // seeds so that title and artist differ.
        const std::string id3v1 =
            fixtures::Id3v1TagRaw(PseudoRandomBytes(uint32_t(i), 30), PseudoRandomBytes(uint32_t(i + 99), 30), "");
        fixtures::WriteBytes(path, fronts[i] + audio + id3v1);
        TagObject tags;
        // A broken tag does not make the file unreadable, so the read has to succeed.
        ASSERT_TRUE(tags.Read(path));
        TrackTexts texts = tags.GetTexts();
        for (const std::string* field : {&texts.title, &texts.subtitle, &texts.artist, &texts.album}) {
            EXPECT_TRUE(IsValidUtf8(*field)) << *field;
        }
    }
}

// ---------------------------------------------------------------------------
// Strip

struct StripCase {
    const char* name;
    std::string front;
    std::string back;
};

std::vector<StripCase> StripCases() {
    const TagSpec texts{"Title", "Sub", "Artist", "Album"};
    const std::string id3v1 = fixtures::Id3v1Tag(texts);
    // 4 + 223 = 227 bytes, the size of the enhanced tag, which sits directly in front of the ID3v1
    // tag.
    const std::string enhanced = "TAG+" + std::string(223, 'e');
    // In the APE case the value is 3 + 93 = 96 bytes long; with the 32-byte footer behind it,
    // "TAG" lands exactly 128 bytes before the end. The last case has ID3v1 twice and APE and
    // Lyrics3 in turns, so after each tag taken off the new end has to be examined for every kind
    // again.
    return {
        {"ID3v2 in front", fixtures::Id3v2Tag(texts, 3), ""},
        {"two ID3v2 tags in front", fixtures::Id3v2Tag(texts, 4) + fixtures::Id3v2Tag(texts, 3), ""},
        {"ID3v2.4 with footer", fixtures::Id3v2TagFromFrames({}, 4, 30, /*footer=*/true), ""},
        {"ID3v1", "", id3v1},
        {"enhanced ID3v1", "", enhanced + id3v1},
        {"APE v2", "", fixtures::ApeTag(texts, 2000)},
        {"APE v1", "", fixtures::ApeTag(texts, 1000)},
        // The last item's value puts "TAG" 128 bytes before the end.
        {"APE holding TAG where ID3v1 would start", "",
         fixtures::ApeTag({"", "", "", "TAG" + std::string(93, 'x')})},
        {"Lyrics3 v1", "", fixtures::Lyrics3v1("words") + id3v1},
        {"Lyrics3 v2", "", fixtures::Lyrics3v2("words") + id3v1},
        {"ID3v2.4 appended", "",
         fixtures::Id3v2TagFromFrames({Frame4("TIT2", Latin1("x"))}, 4, 0, /*footer=*/true)},
        {"all together in any order", fixtures::Id3v2Tag(texts, 3) + fixtures::Id3v2Tag(texts, 4),
         id3v1 + fixtures::ApeTag(texts, 2000) + fixtures::Lyrics3v1("one") + fixtures::ApeTag(texts, 1000) +
             fixtures::Lyrics3v2("two") + id3v1},
    };
}

void PrintTo(const StripCase& c, std::ostream* out) { *out << c.name; }

class StripTest : public testing::TestWithParam<StripCase> {
protected:
    fixtures::TempDir dir_;
};

TEST_P(StripTest, LeavesExactlyTheAudio) {
    const StripCase& c = GetParam();
    // The Xing frame lame writes for -V 2 is part of what must survive.
    const std::string audio = fixtures::ReadBytes(fixtures::EncodeMp3(dir_, "bare.mp3", 3.1, {"-V", "2"}));
    std::string path = dir_.Join("tagged.mp3");
    fixtures::WriteBytes(path, c.front + audio + c.back);
    ASSERT_TRUE(StripTags(path));
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole files.
    EXPECT_TRUE(fixtures::ReadBytes(path) == audio);
    // Nothing is left behind next to the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator{}), 2);
}

INSTANTIATE_TEST_SUITE_P(Tags, StripTest, testing::ValuesIn(StripCases()),
                         [](const auto& info) { return TestName(info.param.name); });

TEST(StripFileTest, FileWithoutTagsIsNotWritten) {
    fixtures::TempDir dir;
    std::string path = fixtures::EncodeMp3(dir, "a.mp3", 2.0, {"-b", "128"});
    const std::string before = fixtures::ReadBytes(path);
    // Whole seconds: Windows keeps file times in steps of 100 ns.
    const auto old = std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now() - std::chrono::hours(48));
    // Two days back, so that even a rewrite with identical bytes would show as a newer time.
    fs::last_write_time(path, old);
    ASSERT_TRUE(StripTags(path));
    EXPECT_EQ(fs::last_write_time(path), old);
    EXPECT_TRUE(fixtures::ReadBytes(path) == before);
}

TEST(StripFileTest, MalformedTagsKeepTheAudio) {
    fixtures::TempDir dir;
    const std::string audio = fixtures::ReadBytes(fixtures::EncodeMp3(dir, "a.mp3", 2.0, {"-b", "128", "-t"}));
    // The size has 7 bits in each of its four bytes, all set here: 2^28 - 1 = 268435455 bytes, far
    // beyond the end of the file. The length 10 keeps the zero bytes in the literal.
    const std::string hugeId3v2 = std::string("ID3\x03\0\0\x7F\x7F\x7F\x7F", 10);
    const std::string ape = fixtures::ApeTag({"t", "", "", ""});
    // An APE footer is 32 bytes long; without its last 10 it no longer stands where a footer is
    // looked for, counting from the end.
    const std::string cutApeFooter = ape.substr(0, ape.size() - 10);
    // A malformed tag stays in place with the audio, but does not protect others: the valid ID3v1
    // tag behind the first case's audio still goes.
    const struct {
        const char* name;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"ID3v2 size beyond the file", hugeId3v2 + audio + fixtures::Id3v1Tag({"t", "", "", ""}), hugeId3v2 + audio},
        {"APE footer cut off", audio + cutApeFooter, audio + cutApeFooter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.Join("m.mp3");
        fixtures::WriteBytes(path, c.bytes);
        // Leaving a malformed tag alone counts as success.
        EXPECT_TRUE(StripTags(path));
        EXPECT_TRUE(fixtures::ReadBytes(path) == c.expected);
    }
}

TEST(StripFileTest, LinkKeepsLeadingToTheStrippedFile) {
    fixtures::TempDir dir;
    std::string mp3 = fixtures::EncodeMp3(dir, "a.mp3", 2.0, {"-b", "128"});
    const std::string audio = fixtures::ReadBytes(mp3);
    fixtures::AddId3v2(mp3, {"t", "", "", ""});
    std::string link = dir.Join("link.mp3");
    fs::create_symlink(mp3, link);
    ASSERT_TRUE(StripTags(link));
    // Replacing the file under the link's own path would put a regular file where the link was and
    // leave the target with its tag.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fixtures::ReadBytes(mp3) == audio);
}

TEST(StripFileTest, MissingFileAndFolderFail) {
    fixtures::TempDir dir;
    EXPECT_FALSE(StripTags(dir.Join("missing.mp3")));
    // The failed call must not have created the file it was asked to strip.
    EXPECT_FALSE(fs::exists(dir.Join("missing.mp3")));
    EXPECT_FALSE(StripTags(dir.Path()));
}

}  // namespace
