// Tag layouts the ID3v2.2-2.4, APE, Lyrics3 and ID3v1 formats allow, run
// through harvola-build: the four texts it reads, the copy (exactly the audio,
// nothing of any tag) and the length. Each tag is built here byte by byte.
//
// The expected texts were read from the same bytes with Debian's
// python3-mutagen 1.46 (mutagen.mp3.MP3, which merges ID3v1 into what the
// ID3v2 tag lacks) and compared with ffprobe (ffmpeg 5.1). Each case names
// the reader its texts come from; where both are silent or plainly wrong it
// says so and follows the ID3v2 documents. HARVOLA_DUMP_LAYOUTS=<folder>
// writes every case's file there, to ask those readers again.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CliHarness.h"
#include "support/Fixtures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Cli;
using fixtures::TextEncoding;

// ---------------------------------------------------------------------------
// Bytes

std::string Big(uint32_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += char((value >> (8 * i)) & 0xFF);
    return out;
}

// Seven bits a byte, as ID3v2 writes sizes; 35-bit values (a CRC) take five.
std::string Syncsafe(uint64_t value, int bytes = 4) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += char((value >> (7 * i)) & 0x7F);
    return out;
}

uint32_t Crc32(const std::string& bytes) {
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
}

std::string Zlib(const std::string& bytes) {
    uLongf size = compressBound(uLong(bytes.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  uLong(bytes.size()), Z_BEST_COMPRESSION) != Z_OK) {
        throw std::runtime_error("zlib failed");
    }
    packed.resize(size);
    return packed;
}

// Unsynchronisation: a zero after every 0xFF that a reader could take for
// the start of a frame sync (0xFF 0xE0-0xFF), that is followed by a zero, or
// that ends the data.
std::string Unsynchronise(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        out += bytes[i];
        if (static_cast<unsigned char>(bytes[i]) != 0xFF) continue;
        if (i + 1 == bytes.size() || static_cast<unsigned char>(bytes[i + 1]) >= 0xE0 || bytes[i + 1] == '\0') {
            out += '\0';
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// ID3v2

std::string Latin1(const std::string& bytes) { return fixtures::TextFrameBody(bytes, TextEncoding::Latin1); }
std::string Utf16(const std::string& text) { return fixtures::TextFrameBody(text, TextEncoding::Utf16); }
std::string Utf8(const std::string& text) { return fixtures::TextFrameBody(text, TextEncoding::Utf8); }

// Frame flags of ID3v2.3 (second byte of the flags) and ID3v2.4.
constexpr uint16_t k23Compressed = 0x0080, k23Encrypted = 0x0040, k23Grouped = 0x0020;
constexpr uint16_t k24Grouped = 0x0040, k24Compressed = 0x0008, k24Encrypted = 0x0004, k24Unsynchronised = 0x0002,
                   k24DataLength = 0x0001;

std::string Frame22(const std::string& id, const std::string& body) { return id + Big(uint32_t(body.size()), 3) + body; }

// data is everything behind the frame header: the extra bytes its flags call
// for, then the (possibly compressed, encrypted or unsynchronised) body.
std::string Frame23(const std::string& id, const std::string& data, uint16_t flags = 0) {
    return id + Big(uint32_t(data.size()), 4) + Big(flags, 2) + data;
}
std::string Frame24(const std::string& id, const std::string& data, uint16_t flags = 0) {
    return id + Syncsafe(data.size()) + Big(flags, 2) + data;
}

// A tag of the given version and header flags around content (extended
// header, frames, padding), its size counted as the header says.
std::string Tag(int version, uint8_t flags, const std::string& content) {
    return "ID3" + std::string(1, char(version)) + '\0' + char(flags) + Syncsafe(content.size()) + content;
}

// ID3v2.4 with the footer flag: the footer repeats the header as "3DI".
std::string Tag24WithFooter(const std::string& content) {
    const std::string tag = Tag(4, 0x10, content);
    return tag + "3DI" + tag.substr(3, 7);
}

// ID3v2.3 extended header: its size (6 or 10) excludes the size field; the
// CRC covers the frames without the padding.
std::string Extended23(const std::string& frames, uint32_t padding, bool crc) {
    std::string header = Big(crc ? 10 : 6, 4) + Big(crc ? 0x8000 : 0, 2) + Big(padding, 4);
    if (crc) header += Big(Crc32(frames), 4);
    return header;
}

// ID3v2.4 extended header: synchsafe size including itself, one flag byte
// ("tag is an update" without data, CRC as five synchsafe bytes, restrictions
// in one byte). The CRC covers frames and padding.
std::string Extended24(const std::string& framesAndPadding) {
    std::string flagData = std::string(1, '\0');                             // update: no data
    flagData += std::string(1, '\x05') + Syncsafe(Crc32(framesAndPadding), 5);  // CRC
    flagData += std::string(1, '\x01') + std::string(1, '\x00');                // no restrictions
    const std::string rest = std::string(1, '\x01') + char(0x40 | 0x20 | 0x10) + flagData;
    return Syncsafe(4 + rest.size()) + rest;
}

std::string Id3v11(const std::string& title, const std::string& artist, const std::string& album, uint8_t track) {
    auto field = [](std::string text, size_t size) {
        text.resize(size, '\0');
        return text;
    };
    return "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + "1999" + field("Comment", 28) + '\0' +
           char(track) + char(17);
}

// ---------------------------------------------------------------------------
// Cases

struct Texts {
    std::string title, subtitle, artist, album;
    bool operator==(const Texts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Texts& t) {
    return out << "{title \"" << t.title << "\", subtitle \"" << t.subtitle << "\", artist \"" << t.artist
               << "\", album \"" << t.album << "\"}";
}

struct LayoutCase {
    const char* name;  // also the file name in the fuzz corpus
    std::string front;
    std::string back;
    Texts expected;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

std::vector<LayoutCase> Cases() {
    std::vector<LayoutCase> cases;
    const std::string e_acute = "\xC3\xA9";  // é in UTF-8
    // Frames most cases use: UTF-16 title with its BOM (FF FE), Latin-1 artist.
    const std::string title = Frame23("TIT2", Utf16("Caf" + e_acute));
    const std::string artist = Frame23("TPE1", Latin1("Band"));

    // ID3v2.2: three-letter frames. mutagen.
    cases.push_back({"id3v22-frames",
                     Tag(2, 0,
                         Frame22("TT2", Latin1("Old \xE9")) + Frame22("TT3", Utf16("Sub")) +
                             Frame22("TP1", Latin1("Two")) + Frame22("TAL", Latin1("Album 2.2"))),
                     "",
                     {"Old " + e_acute, "Sub", "Two", "Album 2.2"}});
    // ID3v2.2 compression flag: no scheme was ever defined, so the whole
    // tag is ignored (the ID3v2.2 document). ffprobe gives no texts;
    // mutagen refuses the whole file.
    cases.push_back({"id3v22-compressed",
                     Tag(2, 0x40, Frame22("TT2", Latin1("Ignored")) + Frame22("TP1", Latin1("Ignored"))),
                     "",
                     {}});
    // Extended headers with padding size and CRC. mutagen; ffprobe agrees.
    {
        const std::string frames = title + artist + Frame23("TALB", Latin1("Ext"));
        cases.push_back({"id3v23-extended", Tag(3, 0x40, Extended23(frames, 64, false) + frames + std::string(64, '\0')),
                         "", {"Caf" + e_acute, "", "Band", "Ext"}});
        cases.push_back({"id3v23-extended-crc",
                         Tag(3, 0x40, Extended23(frames, 32, true) + frames + std::string(32, '\0')), "",
                         {"Caf" + e_acute, "", "Band", "Ext"}});
    }
    {
        const std::string body = Frame24("TIT2", Utf8("Caf" + e_acute)) + Frame24("TPE1", Latin1("Band")) +
                                 Frame24("TALB", Latin1("Ext")) + std::string(40, '\0');
        cases.push_back({"id3v24-extended-crc", Tag(4, 0x40, Extended24(body) + body), "",
                         {"Caf" + e_acute, "", "Band", "Ext"}});
    }
    // Whole-tag unsynchronisation (2.3): the BOM FF FE and a Latin-1 0xFF
    // before 0xE9 each get a zero; so does 0xFF before a frame's zero byte.
    // mutagen (ffprobe stops the title at "Caf" and gives nothing else,
    // plainly wrong).
    cases.push_back({"id3v23-unsync",
                     Tag(3, 0x80,
                         Unsynchronise(title + Frame23("TPE1", Latin1("\xFF\xE9\xFF")) +
                                       Frame23("TALB", Latin1("\xFF")))),
                     "",
                     {"Caf" + e_acute, "", "\xC3\xBF\xC3\xA9\xC3\xBF", "\xC3\xBF"}});
    // Per-frame unsynchronisation (2.4 frame format flag), without and with
    // a data length indicator. mutagen; ffprobe agrees.
    {
        const std::string utf16 = Utf16("\xC3\xBF" "x");  // ÿ is FF 00 in UTF-16LE
        const std::string latin = Latin1("\xFF\xF0" "A");
        cases.push_back(
            {"id3v24-unsync-frames",
             Tag(4, 0,
                 Frame24("TIT2", Unsynchronise(utf16), k24Unsynchronised) +
                     Frame24("TPE1", Syncsafe(latin.size()) + Unsynchronise(latin), k24Unsynchronised | k24DataLength) +
                     Frame24("TALB", Latin1("Plain"))),
             "",
             {"\xC3\xBFx", "", "\xC3\xBF\xC3\xB0" "A", "Plain"}});
    }
    // Data length indicator, footer, compression: mutagen (ffprobe misses
    // the compressed ID3v2.3 frame).
    cases.push_back({"id3v24-data-length",
                     Tag(4, 0,
                         Frame24("TIT2", Syncsafe(Utf8("Sized").size()) + Utf8("Sized"), k24DataLength) +
                             Frame24("TPE1", Latin1("Band"))),
                     "",
                     {"Sized", "", "Band", ""}});
    cases.push_back({"id3v24-footer",
                     Tag24WithFooter(Frame24("TIT2", Latin1("Footed")) + Frame24("TALB", Latin1("Album"))), "",
                     {"Footed", "", "", "Album"}});
    cases.push_back({"id3v23-compressed",
                     Tag(3, 0,
                         Frame23("TIT2", Big(uint32_t(Utf16("Squeezed").size()), 4) + Zlib(Utf16("Squeezed")),
                                 k23Compressed) +
                             artist),
                     "",
                     {"Squeezed", "", "Band", ""}});
    cases.push_back({"id3v24-compressed",
                     Tag(4, 0,
                         Frame24("TIT2", Syncsafe(Utf8("Squeezed").size()) + Zlib(Utf8("Squeezed")),
                                 k24Compressed | k24DataLength) +
                             Frame24("TPE1", Latin1("Band"))),
                     "",
                     {"Squeezed", "", "Band", ""}});
    // Encrypted frames cannot be read: the method byte (0x80, registered by
    // ENCR) follows the header. mutagen; ffprobe agrees.
    {
        const std::string encr = std::string("x@example.com", 13) + '\0' + '\x80';
        cases.push_back({"id3v23-encrypted",
                         Tag(3, 0,
                             Frame23("ENCR", encr) + Frame23("TIT2", "\x80" "\x5A\x13\x99\x02\x44", k23Encrypted) +
                                 artist),
                         "",
                         {"", "", "Band", ""}});
        cases.push_back({"id3v24-encrypted",
                         Tag(4, 0,
                             Frame24("ENCR", encr) +
                                 Frame24("TIT2", "\x80" "\x5A\x13\x99\x02\x44", k24Encrypted) +
                                 Frame24("TPE1", Latin1("Band"))),
                         "",
                         {"", "", "Band", ""}});
    }
    // Grouped frames: one group id byte behind the header (and, in 2.3,
    // behind the decompressed size when both apply). mutagen and ffprobe
    // both drop grouped frames, silently; the ID3v2.3 and 2.4 documents make
    // the group byte part of the frame header, the frame itself readable.
    cases.push_back({"id3v23-grouped",
                     Tag(3, 0,
                         Frame23("GRID", std::string("x@example.com", 13) + '\0' + '\x81') +
                             Frame23("TIT2", "\x81" + Utf16("Grouped"), k23Grouped) +
                             Frame23("TALB",
                                     Big(uint32_t(Latin1("Both").size()), 4) + "\x81" + Zlib(Latin1("Both")),
                                     k23Grouped | k23Compressed) +
                             artist),
                     "",
                     {"Grouped", "", "Band", "Both"}});
    cases.push_back({"id3v24-grouped",
                     Tag(4, 0,
                         Frame24("TIT2", "\x81" + Utf8("Grouped"), k24Grouped) +
                             Frame24("TALB", "\x81" + Syncsafe(Latin1("Both").size()) + Latin1("Both"),
                                     k24Grouped | k24DataLength) +
                             Frame24("TPE1", Latin1("Band"))),
                     "",
                     {"Grouped", "", "Band", "Both"}});
    // Padding: mutagen; ffprobe agrees.
    cases.push_back({"id3v23-padding", Tag(3, 0, title + artist + std::string(2048, '\0')), "",
                     {"Caf" + e_acute, "", "Band", ""}});
    // Padding that is not zeros: a reader stops at the first byte that
    // cannot start a frame. mutagen keeps the frames before it; ffprobe too.
    cases.push_back({"id3v23-padding-not-zeros", Tag(3, 0, title + artist + std::string(300, '\xFF')), "",
                     {"Caf" + e_acute, "", "Band", ""}});
    // A tagger that prepended a new tag and left the old one: only the first
    // is "the" tag (mutagen reads it alone; ffprobe merges both, later
    // tags filling what earlier ones lack, which gives artist "Old artist").
    cases.push_back({"several-id3v2-in-front",
                     Tag(4, 0, Frame24("TIT2", Utf8("New"))) +
                         Tag(3, 0, Frame23("TIT2", Latin1("Old")) + Frame23("TPE1", Latin1("Old artist"))) +
                         Tag(3, 0, Frame23("TALB", Latin1("Oldest album")) + std::string(100, '\0')),
                     "",
                     {"New", "", "", ""}});
    // An ID3v2.4 tag behind the audio, found through its footer, ahead of an
    // ID3v1 tag. mutagen and ffprobe read ID3v2 only in front; the ID3v2.4
    // document places such a tag here ("found from the end"), so its texts
    // count, with ID3v1 only filling what it lacks.
    cases.push_back({"id3v24-appended-before-id3v1",
                     "",
                     Tag24WithFooter(Frame24("TIT2", Utf8("Appended")) + Frame24("TPE1", Latin1("Tail"))) +
                         Id3v11("v1 title", "v1 artist", "v1 album", 3),
                     {"Appended", "", "Tail", "v1 album"}});
    // Tags behind the audio: ID3v1 gives the texts. mutagen; ffprobe agrees.
    cases.push_back({"ape-id3v1", "",
                     fixtures::ApeTag({"ape title", "ape sub", "ape artist", "ape album"}) +
                         Id3v11("v1 title", "v1 artist", "v1 album", 1),
                     {"v1 title", "", "v1 artist", "v1 album"}});
    cases.push_back({"lyrics3v1-id3v11", "", fixtures::Lyrics3v1("Some words\r\nMore") + Id3v11("Lyrical", "", "", 2),
                     {"Lyrical", "", "", ""}});
    cases.push_back({"lyrics3v2-id3v11", "", fixtures::Lyrics3v2("Some words") + Id3v11("Lyrical 2", "Poet", "", 2),
                     {"Lyrical 2", "", "Poet", ""}});
    cases.push_back({"id3v11-track", "", Id3v11("Track seven", "Artist", "Album", 7),
                     {"Track seven", "", "Artist", "Album"}});
    // A tag that states more bytes than the file holds, frames and audio
    // following as written. mutagen refuses the file and ffprobe finds no
    // stream, both silent on the texts; the frames are whole, so they are
    // read, and the audio starts where they (and zero padding) end.
    {
        const std::string frames = Frame23("TIT2", Latin1("Too long")) + artist;
        std::string tag = Tag(3, 0, frames);
        tag.replace(6, 4, Syncsafe(0x0FFFFFFF));
        cases.push_back({"id3v23-size-past-end", tag, "", {"Too long", "", "Band", ""}});
    }
    // Encoding bytes 5 and 0x41 are none of the four: mutagen drops such
    // frames, so they give no text; ffprobe agrees.
    cases.push_back({"encoding-out-of-range",
                     Tag(3, 0,
                         Frame23("TIT2", "\x05" "Five") + Frame23("TPE1", "ABC") + Frame23("TALB", Latin1("Kept"))),
                     "",
                     {"", "", "", "Kept"}});
    // A frame of size 0 and one of only an encoding byte. mutagen; ffprobe
    // agrees.
    cases.push_back({"empty-frames",
                     Tag(4, 0, Frame24("TIT2", "") + Frame24("TIT3", Latin1("")) + Frame24("TPE1", Latin1("Band"))),
                     "",
                     {"", "", "Band", ""}});
    // ID3v2.4 frames may hold several strings, NUL-separated (in UTF-16 each
    // with its own BOM); the first is the text. mutagen's first value;
    // ffprobe shows the same.
    cases.push_back({"id3v24-several-strings",
                     Tag(4, 0,
                         Frame24("TIT2", Utf16("First") + std::string(2, '\0') + Utf16("Second").substr(1)) +
                             Frame24("TPE1", Utf8(std::string("One\0Two\0", 8))) +
                             Frame24("TALB", Latin1(std::string("A\0B", 3)))),
                     "",
                     {"First", "", "One", "A"}});
    return cases;
}

// ---------------------------------------------------------------------------
// The run

// The one audio stream every case wraps: 1.45 s of CBR (lame resamples it to
// 24 kHz MPEG-2), with a LAME Info frame telling the encoder delay, and small
// enough for the fuzz corpus.
const std::string& Audio() {
    static const std::string audio = [] {
        fixtures::TempDir dir;
        return fixtures::ReadBytes(fixtures::EncodeMp3(dir, "a.mp3", 1.45, {"-b", "64"}));
    }();
    return audio;
}

// mutagen's info.length is 1.45 s: the frames the Info frame counts less
// the encoder delay and padding its LAME tag states. ffprobe's duration,
// 1.512 s, counts every frame (63 of 576 samples at 24 kHz) with the delay
// and padding left in, and would round to 2. The track plays 1.45 s, the
// length Harvola reports once it takes the delay off; so mutagen's.
constexpr int kLengthSeconds = 1;

// The value of the first debug line that starts with key.
std::string DebugValue(const std::string& out, const std::string& key) {
    const size_t at = out.find("\n" + key);
    if (at == std::string::npos) return "<no line " + key + ">";
    const size_t start = at + 1 + key.size();
    return out.substr(start, out.find('\n', start) - start);
}

std::string TestName(std::string name) {
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

class TagLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(TagLayoutTest, ReadsTheTextsAndCopiesExactlyTheAudio) {
    const LayoutCase& c = GetParam();
    const std::string bytes = c.front + Audio() + c.back;
    if (const char* dump = std::getenv("HARVOLA_DUMP_LAYOUTS")) {
        fs::create_directories(dump);
        fixtures::WriteBytes(std::string(dump) + "/" + c.name + ".mp3", bytes);
    }
    Cli cli;
    const std::string source = cli.dir.Join(std::string(c.name) + ".mp3");
    fixtures::WriteBytes(source, bytes);
    const fixtures::ProcessOutcome run =
        cli.Run({"--game-folder", cli.game, "--debug", "--code-page", "UTF-8", "--type", "gameplay", source});
    ASSERT_EQ(run.status, 0) << run.err;

    const Texts read{DebugValue(run.out, "# MP3 Song Title: "), DebugValue(run.out, "# MP3 Song Subtitle: "),
                     DebugValue(run.out, "# MP3 Lead Artist: "), DebugValue(run.out, "# MP3 Album: ")};
    EXPECT_EQ(read, c.expected);
    EXPECT_EQ(DebugValue(run.out, "# MP3 length: "), std::to_string(kLengthSeconds));

    const std::string copy = fixtures::ReadBytes(cli.music + "/HVRFileG00000.mp3");
    EXPECT_TRUE(copy == Audio()) << "copy of " << copy.size() << " bytes, audio " << Audio().size() << " bytes"
                                 << (copy.size() > Audio().size() && copy.find(Audio()) != std::string::npos
                                         ? ", the audio at offset " + std::to_string(copy.find(Audio()))
                                         : std::string());
    // The source keeps its tags.
    EXPECT_TRUE(fixtures::ReadBytes(source) == bytes);
}

INSTANTIATE_TEST_SUITE_P(Layouts, TagLayoutTest, testing::ValuesIn(Cases()),
                         [](const auto& info) { return TestName(info.param.name); });

}  // namespace
