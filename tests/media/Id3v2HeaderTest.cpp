// ID3v2 headers, footers and frame walks on tags as the fixtures write them.
#include "media/Id3v2Header.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "support/Fixtures.h"

using namespace harvola;

namespace {

using fixtures::TextEncoding;

// Only a view: the string must outlive the span and whatever walks over it.
std::span<const uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Seven bits to a byte, highest first. The largest value, 0x0FFFFFFF, becomes 7F 7F 7F 7F; higher
// bits would be dropped.
std::string Syncsafe(uint32_t value) {
    std::string out;
    for (int shift = 21; shift >= 0; shift -= 7) out += char((value >> shift) & 0x7F);
    return out;
}

// The whole size is the stated one plus 10 for the header, and 10 more for a footer: 300 gives 310
// or 320. A footer has to give the same answer as its header, since a tag may be met from either
// end.
TEST(Id3v2HeaderTest, HeadersAndFootersTellTheWholeTagSize) {
    // Before ID3v2.4 the footer flag adds nothing: size bytes 00 00 02 00 are 2 * 128 = 256, so
    // the tag is 266 bytes, not 276. The footer row cuts at 310, behind header and padding, which
    // leaves the last 10 bytes.
    const struct {
        const char* name;
        std::string bytes;
        bool footer;                    // parsed as a footer rather than a header
        std::optional<uint64_t> size;  // nullopt: not a header
    } cases[] = {
        {"ID3v2.3", fixtures::Id3v2TagFromFrames({}, 3, 300), false, 310},
        {"ID3v2.4 with footer", fixtures::Id3v2TagFromFrames({}, 4, 300, true), false, 320},
        {"footer of the same tag", fixtures::Id3v2TagFromFrames({}, 4, 300, true).substr(310), true, 320},
        {"footer flag before ID3v2.4", std::string("ID3\x03\0\x10\0\0\x02\0", 10), false, 266},
        {"big syncsafe size", std::string("ID3\x04\0\0", 6) + Syncsafe(0x0FFFFFFF), false, 0x0FFFFFFFu + 10},
        {"size byte with its top bit", std::string("ID3\x03\0\0\0\0\x80\0", 10), false, std::nullopt},
        {"version 0xFF", std::string("ID3\xFF\0\0\0\0\0\0", 10), false, std::nullopt},
        {"revision 0xFF", std::string("ID3\x03\xFF\0\0\0\0\0", 10), false, std::nullopt},
        {"footer read as a header", std::string("3DI\x04\0\x10\0\0\0\0", 10), false, std::nullopt},
        {"header read as a footer", std::string("ID3\x04\0\x10\0\0\0\0", 10), true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
        std::optional<Id3v2Header> header = c.footer ? Id3v2Header::ParseFooter(bytes) : Id3v2Header::ParseHeader(bytes);
        // Stops the test on a mismatch, so below this line a parsed header also means that c.size
        // holds a value.
        ASSERT_EQ(header.has_value(), c.size.has_value());
        if (header) {
            EXPECT_EQ(header->TagSize(), *c.size);
        }
    }
}

// A frame copied out of the tag, so that a whole walk can be compared with a list in one
// EXPECT_EQ.
struct SeenFrame {
    std::string id;
    std::string body;
    bool storedAsIs;
    bool operator==(const SeenFrame&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SeenFrame; without it a failure would not show the frames readably.
void PrintTo(const SeenFrame& f, std::ostream* out) { *out << f.id << " \"" << f.body << "\" " << f.storedAsIs; }

// Collects the frames of a complete tag, header included. Body offsets count from the start of the
// tag, not from the first frame, which is why they index tag directly. Without a valid header the
// test is marked failed and the list is empty.
std::vector<SeenFrame> Walk(const std::string& tag) {
    std::optional<Id3v2Header> header = Id3v2Header::ParseHeader(Bytes(tag).data());
    EXPECT_TRUE(header.has_value());
    std::vector<SeenFrame> seen;
    if (!header) return seen;
    Id3v2FrameWalk walk(*header, Bytes(tag));
    while (std::optional<Id3v2Frame> frame = walk.Next()) {
        seen.push_back({std::string(reinterpret_cast<const char*>(frame->id), 4),
                        tag.substr(frame->bodyOffset, frame->bodySize), frame->storedAsIs});
    }
    return seen;
}

// The body is one encoding byte and then the text, so Text("album") is 6 bytes long.
std::string Text(const std::string& text) { return fixtures::TextFrameBody(text, TextEncoding::Latin1); }

// The 200-byte body matters: above 127 a plain size and a syncsafe one are written differently, so
// reading one version's size by the other's rule would miss the frame's end. A packed body is
// reported as stored, marked by storedAsIs being false.
TEST(Id3v2FrameWalkTest, VisitsEachFrameUpToThePadding) {
    for (int version : {3, 4}) {
        SCOPED_TRACE(version);
        const std::string tag = fixtures::Id3v2TagFromFrames(
            {fixtures::Id3v2Frame("TIT2", Text("Title"), version),
             // ID3v2.3 compression, ID3v2.4 data length indicator
             fixtures::Id3v2Frame("TPE1", Text("Packed"), version, version == 3 ? 0x0080 : 0x0001),
             fixtures::Id3v2Frame("TALB", std::string(200, 'a'), version)},
            version, 64);
        const std::vector<SeenFrame> expected = {
            {"TIT2", Text("Title"), true}, {"TPE1", Text("Packed"), false}, {"TALB", std::string(200, 'a'), true}};
        EXPECT_EQ(Walk(tag), expected);
    }
}

// ID3v2.3 counts the extended header's size without its own four bytes,
// ID3v2.4 with them, and as a syncsafe number.
TEST(Id3v2FrameWalkTest, SkipsTheExtendedHeader) {
    // Flag 0x40 announces the extended header. Here its size of 6 leaves out its own four bytes,
    // so it takes 10 and the frame starts at 20 in the tag. Read by the ID3v2.4 rule the walk
    // would start at 16, among zeros, and find nothing.
    const std::string frame3 = fixtures::Id3v2Frame("TIT2", Text("x"), 3);
    const std::string extended3 = std::string("\0\0\0\x06", 4) + std::string(6, '\0');
    const std::string body3 = extended3 + frame3;
    const std::string tag3 = std::string("ID3\x03\0\x40", 6) + Syncsafe(uint32_t(body3.size())) + body3;
    EXPECT_EQ(Walk(tag3), (std::vector<SeenFrame>{{"TIT2", Text("x"), true}}));

    const std::string frame4 = fixtures::Id3v2Frame("TIT2", Text("y"), 4);
    // The same 6 now covers the size bytes as well: 4 + 2, so the frame starts at 16.
    const std::string extended4 = Syncsafe(6) + std::string("\x01\0", 2);
    const std::string body4 = extended4 + frame4;
    const std::string tag4 = std::string("ID3\x04\0\x40", 6) + Syncsafe(uint32_t(body4.size())) + body4;
    EXPECT_EQ(Walk(tag4), (std::vector<SeenFrame>{{"TIT2", Text("y"), true}}));
}

TEST(Id3v2FrameWalkTest, StopsAtAFrameThatRunsPastTheTag) {
    const std::string first = fixtures::Id3v2Frame("TIT2", Text("kept"), 4);
    const std::string tag = fixtures::Id3v2TagFromFrames({first, fixtures::Id3v2Frame("TPE1", Text("cut"), 4),
                                                          fixtures::Id3v2Frame("TALB", Text("after"), 4)},
                                                         4);
    std::string cut = tag;
    // 10 skips the tag header and 7 reaches the lowest size byte, behind the id and three higher
    // ones. The size grows from 4 to 127, while only the 4-byte body and the 16-byte TALB frame
    // follow. TALB is lost too, as only the size before it tells where it starts.
    cut[10 + first.size() + 7] = char(0x7F);  // the second frame's size, past the end of the tag
    EXPECT_EQ(Walk(cut), (std::vector<SeenFrame>{{"TIT2", Text("kept"), true}}));
}

// Both headers parse, or Walk would report a failure; it is the walk built from them that yields
// nothing. Built from a bare version number, as in the last test, it does read ID3v2.2 frames.
TEST(Id3v2FrameWalkTest, OlderAndNewerVersionsYieldNoFrames) {
    const std::string v2 = fixtures::Id3v2TagFromFrames({fixtures::Id3v2Frame("TT2", Text("old"), 2)}, 2);
    EXPECT_TRUE(Walk(v2).empty());
    std::string v5 = fixtures::Id3v2TagFromFrames({fixtures::Id3v2Frame("TIT2", Text("new"), 4)}, 4);
    // The byte behind "ID3" is the major version.
    v5[3] = 5;
    EXPECT_TRUE(Walk(v5).empty());
}

}  // namespace

// The walk over bare frame bytes, as each version lays out its frame
// headers: where it stops and what it reads as a size.
TEST(Id3v2FrameWalkTest, ReadsEachVersionsHeadersAndStopsWhereTheFramesDo) {
    // Where a size leads is what tells the two readings apart. After plainSized, 10 + 256 = 266
    // lands on TALB while 10 + 128 = 138 lands among the letters a, so the TagLib reading takes
    // 256.
    const std::string body256(256, 'a');  // lower case: no frame id starts inside it
    // The same size bytes: 256 as a plain number, 128 as a syncsafe one.
    const std::string size256 = std::string("\0\0\x01\0", 4);
    const std::string plainSized = "TIT2" + size256 + std::string(2, '\0') + body256;
    const std::string talb = fixtures::Id3v2Frame("TALB", Text("album"), 4);
    using Sizes = Id3v2FrameWalk::Sizes;
    struct Seen {
        std::string id;
        uint64_t bodySize;
        bool operator==(const Seen&) const = default;
    };
    const struct {
        const char* name;
        std::string frames;
        int version;
        Sizes sizes;
        std::vector<Seen> expected;
        // A frame that is refused is not stepped over: the position stays at its header, or at the
        // first byte of padding.
        uint64_t end;  // where the walk stops
    } cases[] = {
        {"ID3v2.2: three-letter ids, three-byte sizes",
         fixtures::Id3v2Frame("TT2", Text("ab"), 2) + fixtures::Id3v2Frame("TP1", std::string(300, 'x'), 2) +
             std::string(20, '\0'),
         2, Sizes::Stated, {{"TT2", 3}, {"TP1", 300}}, 6 + 3 + 6 + 300},
        {"ID3v2.3 reads the size as a plain number", plainSized, 3, Sizes::Stated, {{"TIT2", 256}}, 266},
        {"ID3v2.4 reads the same bytes as a syncsafe one", plainSized, 4, Sizes::Stated, {{"TIT2", 128}}, 138},
        {"as TagLib reads ID3v2.4: a plain size that alone lands on a frame", plainSized + talb, 4,
         Sizes::AsTagLibReads, {{"TIT2", 256}, {"TALB", 6}}, 266 + talb.size()},
        {"as TagLib reads ID3v2.4: a syncsafe size that lands on a frame",
         fixtures::Id3v2Frame("TIT2", body256, 4) + talb, 4, Sizes::AsTagLibReads, {{"TIT2", 256}, {"TALB", 6}},
         266 + talb.size()},
        {"padding", talb + std::string(30, '\0'), 4, Sizes::Stated, {{"TALB", 6}}, talb.size()},
        {"an id that is no frame id", talb + fixtures::Id3v2Frame("Tit2", Text("x"), 4), 4,
         Sizes::Stated, {{"TALB", 6}}, talb.size()},
        {"a size past the end", talb + "TIT2" + std::string("\0\0\x01\0", 4) + std::string(2, '\0') + "short", 3,
         Sizes::Stated, {{"TALB", 6}}, talb.size()},
        {"a frame header cut short", talb + std::string("TIT2\0\0", 6), 3, Sizes::Stated, {{"TALB", 6}}, talb.size()},
        {"ID3v2.5", talb, 5, Sizes::Stated, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting at 0 with no tag header in front makes positions plain offsets into c.frames.
        Id3v2FrameWalk walk(c.version, 0, c.frames.size(), Id3v2FrameWalk::InMemory(Bytes(c.frames)), c.sizes);
        std::vector<Seen> seen;
        while (std::optional<Id3v2Frame> frame = walk.Next()) {
            seen.push_back({std::string(frame->Id()), frame->bodySize});
        }
        EXPECT_EQ(seen, c.expected);
        EXPECT_EQ(walk.Position(), c.end);
    }
}
