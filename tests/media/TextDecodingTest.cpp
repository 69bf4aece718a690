// Tag text in every encoding taggers write, decoded to UTF-8, with the bytes
// that do not decode.
#include "media/TextDecoding.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <taglib/tbytevector.h>
#include <taglib/tstring.h>

using namespace harvola;

namespace {

// Runs one table of byte strings through four kinds of decoder and compares each result with the
// exact expected UTF-8. Small adapters give the decoders one signature, string in and string out,
// so a row can pair its input with the function to run; DecodeTest then becomes one named test per
// row. Undecodable input appears as U+FFFD, the three bytes below, in the decoders' rows, but as
// question marks in the masking rows. A separate test repeats two conversions on four threads at
// once.
const std::string kReplacement = "\xEF\xBF\xBD";

struct DecodeCase {
    const char* name;
    std::function<std::string(const std::string&)> decode;
    std::string bytes;
    std::string expected;
};

// GoogleTest finds this overload by argument type and prints the row's name in failure messages
// instead of a dump of the struct.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

std::string Windows1252(const std::string& bytes) { return DecodeWindows1252(bytes); }
std::string Id3v1(const std::string& bytes) { return DecodeId3v1Field(bytes); }

// Bytes as TagLib reads them from a frame of the given encoding, then as UTF-8.
std::function<std::string(const std::string&)> ThroughTagLib(TagLib::String::Type type) {
    // The encoding is captured by value because the returned function outlives this call.
    return [type](const std::string& bytes) {
        // The explicit size keeps NUL bytes, which half of each ASCII character in UTF-16 is; a
        // bare pointer would end at the first one.
        return DecodeTagLibText(TagLib::String(TagLib::ByteVector(bytes.data(), unsigned(bytes.size())), type));
    };
}

std::string Masked(const std::string& bytes) {
    // MaskBrokenUtf8 edits its argument in place, so it gets a copy and the row's input stays as
    // written.
    std::string text = bytes;
    MaskBrokenUtf8(text);
    return text;
}

std::vector<DecodeCase> DecodeCases() {
    const auto utf16 = ThroughTagLib(TagLib::String::UTF16);
    const auto utf16be = ThroughTagLib(TagLib::String::UTF16BE);
    const auto utf16le = ThroughTagLib(TagLib::String::UTF16LE);
    const std::string u = kReplacement;
    return {
        // Windows-1252
        {"Windows-1252 high range", Windows1252, "\x80 \x8A\x9F \x93q\x94", "\xE2\x82\xAC \xC5\xA0\xC5\xB8 \xE2\x80\x9Cq\xE2\x80\x9D"},
        {"Windows-1252 holes", Windows1252, "a\x81" "b\x8D\x8F\x90\x9D", "a" + u + "b" + u + u + u + u},
        {"Latin-1 above 0x9F", Windows1252, "Caf\xE9 \xA0\xFF", "Caf\xC3\xA9 \xC2\xA0\xC3\xBF"},
        {"Windows-1252 keeps NUL", Windows1252, std::string("a\0b", 3), std::string("a\0b", 3)},
        {"Windows-1252 empty", Windows1252, "", ""},
        // UTF-16 as TagLib hands it over
        {"UTF-16 with little-endian BOM", utf16, std::string("\xFF\xFE" "A\0\xE9\0\x42\x30", 8), "A\xC3\xA9\xE3\x81\x82"},
        {"UTF-16 with big-endian BOM", utf16, std::string("\xFE\xFF\0A\0\xE9\x30\x42", 8), "A\xC3\xA9\xE3\x81\x82"},
        {"UTF-16BE without BOM", utf16be, std::string("\xD8\x3C\xDC\xA1\0!", 6), "\xF0\x9F\x82\xA1!"},
        {"UTF-16LE without BOM", utf16le, std::string("\x3C\xD8\xA1\xDC!\0", 6), "\xF0\x9F\x82\xA1!"},
        {"UTF-16 BOM later in the text stays", utf16le, std::string("a\0\xFF\xFE", 4), "a\xEF\xBB\xBF"},
        {"unpaired high surrogate", utf16le, std::string("\x3C\xD8" "b\0", 4), u + "b"},
        {"unpaired low surrogate", utf16le, std::string("a\0\xA1\xDC", 4), "a" + u},
        {"high surrogate at the end", utf16le, std::string("a\0\x3C\xD8", 4), "a" + u},
        {"two high surrogates, then a pair", utf16le, std::string("\x3C\xD8\x3C\xD8\xA1\xDC", 6),
         u + "\xF0\x9F\x82\xA1"},
        // ID3v1 fields
        {"ID3v1 padded with NULs", Id3v1, std::string("Title\0\0\0junk", 12), "Title"},
        {"ID3v1 padded with spaces", Id3v1, "Title   ", "Title"},
        {"ID3v1 valid UTF-8", Id3v1, "Mot\xC3\xB6rhead \xE5\xA4\x9C", "Mot\xC3\xB6rhead \xE5\xA4\x9C"},
        {"ID3v1 UTF-8 cut inside a character", Id3v1, "ab\xE5\xA4", "ab"},
        {"ID3v1 Windows-1252", Id3v1, "Caf\xE9 \x80", "Caf\xC3\xA9 \xE2\x82\xAC"},
        {"ID3v1 cut character not at the end", Id3v1, "\xE5\xA4x", "\xC3\xA5\xC2\xA4x"},
        {"ID3v1 overlong UTF-8", Id3v1, "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"ID3v1 hole", Id3v1, "\x81", u},
        // UTF-8 frames before TagLib parses them
        {"valid UTF-8 left alone", Masked, "Mot\xC3\xB6rhead \xF0\x9F\x82\xA1", "Mot\xC3\xB6rhead \xF0\x9F\x82\xA1"},
        {"stray bytes", Masked, "a\xFF" "b\x80", "a?b?"},
        {"character cut short", Masked, "\xE2\x82x\xC3", "??x?"},
        {"overlong and surrogate", Masked, "\xC0\xAF\xED\xA0\x80", "?????"},
        {"past U+10FFFF", Masked, "\xF4\x90\x80\x80", "????"},
    };
}

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, GivesTheExpectedUtf8) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(c.decode(c.bytes), c.expected);
}

// Test names must be unique and free of spaces and punctuation, so "ID3v1 hole" runs as
// ID3v1_hole. Two rows whose names differ only in punctuation would collide.
INSTANTIATE_TEST_SUITE_P(Encodings, DecodeTest, testing::ValuesIn(DecodeCases()), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name) {
        // The cast matters because isalnum is undefined for a negative char.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
});

// Each thread converts with its own descriptor; one shared between threads
// would mix their texts.
TEST(DecodeThreadsTest, ThreadsDecodeSideBySide) {
    // The 200 E9 bytes become two bytes each and the 80 becomes three, so a correct result is 403
    // bytes long.
    const std::string latin = std::string(200, '\xE9') + "\x80";
    const std::string expected = DecodeWindows1252(latin);
    std::vector<std::thread> threads;
    // One counter per thread, so the threads write to separate ints and need no lock.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        // The index is copied because the loop goes on changing it; the rest is shared by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                if (DecodeWindows1252(latin) != expected) ++wrong[t];
                if (DecodeUtf16Le(std::string("\x3C\xD8\xA1\xDC", 4)) != "\xF0\x9F\x82\xA1") ++wrong[t];
            }
        });
    }
    // Joining comes before the counters are read, and a thread destroyed while still joinable
    // would end the program.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
