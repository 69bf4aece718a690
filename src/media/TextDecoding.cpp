// Text decoding that is the same on every system; the conversions from
// Windows-1252 and UTF-16 are in TextDecodingIconv.cpp and TextDecodingWin.cpp.
#include "media/TextDecoding.h"

#include <optional>

#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/tbytevector.h>
#include <taglib/tstring.h>

#include "platform/Utf8.h"

namespace harvola {

namespace {

// Bytes of the UTF-8 form of a code point.
size_t Utf8Length(char32_t codePoint) {
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

// Bytes of valid UTF-8 at the front of text.
size_t ValidUtf8Length(std::string_view text) {
    size_t valid = 0;
    bool broken = false;
    platform::ForEachCodePoint(text, [&](std::optional<char32_t> codePoint) {
        if (!codePoint) broken = true;
        if (!broken) valid += Utf8Length(*codePoint);
    });
    return valid;
}

// True when tail is the start of a multi-byte character that the end of the
// bytes cut off: a lead byte wanting more bytes than follow, and then only
// continuation bytes.
bool IsCutCharacter(std::string_view tail) {
    const auto lead = static_cast<unsigned char>(tail.front());
    size_t wanted = 0;  // bytes of the character the lead byte starts
    if (lead >= 0xC2 && lead <= 0xDF) wanted = 2;
    if (lead >= 0xE0 && lead <= 0xEF) wanted = 3;
    if (lead >= 0xF0 && lead <= 0xF4) wanted = 4;
    if (wanted <= tail.size()) return false;
    for (char ch : tail.substr(1)) {
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) return false;
    }
    return true;
}

std::string_view UpToNul(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

std::string_view View(const TagLib::ByteVector& data) { return std::string_view(data.data(), data.size()); }

TagLib::String FromUtf8(const std::string& text) { return TagLib::String(text, TagLib::String::UTF8); }

class Windows1252Handler : public TagLib::ID3v2::Latin1StringHandler {
public:
    TagLib::String parse(const TagLib::ByteVector& data) const override {
        return FromUtf8(DecodeWindows1252(UpToNul(View(data))));
    }
};

class Id3v1Handler : public TagLib::ID3v1::StringHandler {
public:
    TagLib::String parse(const TagLib::ByteVector& data) const override {
        return FromUtf8(DecodeId3v1Field(View(data)));
    }
};

}  // namespace

std::string DecodeId3v1Field(std::string_view field) {
    field = UpToNul(field);
    while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
    const size_t valid = ValidUtf8Length(field);
    // Fields are cut at 30 bytes with no regard for characters.
    if (valid == field.size() || IsCutCharacter(field.substr(valid))) return std::string(field.substr(0, valid));
    return DecodeWindows1252(field);
}

std::string DecodeTagLibText(const TagLib::String& text) {
    return DecodeUtf16Le(View(text.data(TagLib::String::UTF16LE)));
}

void MaskBrokenUtf8(std::span<char> text) {
    // Decoded from a copy, as the mask writes into the bytes it walks.
    const std::string original(text.begin(), text.end());
    size_t at = 0;
    platform::ForEachCodePoint(original, [&](std::optional<char32_t> codePoint) {
        if (codePoint) {
            at += Utf8Length(*codePoint);
        } else {
            text[at++] = '?';
        }
    });
}

void InstallTagTextDecoders() {
    static const bool installed = [] {
        static const Windows1252Handler latin1Handler;
        static const Id3v1Handler id3v1Handler;
        TagLib::ID3v2::Tag::setLatin1StringHandler(&latin1Handler);
        TagLib::ID3v1::Tag::setStringHandler(&id3v1Handler);
        return true;
    }();
    (void)installed;
}

}  // namespace harvola
