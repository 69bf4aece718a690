#pragma once
// Tag text in the encodings taggers write, decoded to the UTF-8 the program
// works in. Nothing here fails: bytes that do not decode become U+FFFD.
#include <span>
#include <string>
#include <string_view>

namespace TagLib {
class String;
}

namespace harvola {

// Windows-1252 as UTF-8. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become U+FFFD; Latin-1 text above 0x9F reads
// the same in both.
[[nodiscard]] std::string DecodeWindows1252(std::string_view bytes);

// UTF-16 little-endian code units, without a byte order mark, as UTF-8.
// Unpaired surrogates and a unit cut short at the end become U+FFFD.
[[nodiscard]] std::string DecodeUtf16Le(std::string_view bytes);

// An ID3v1 field, which names no encoding: it ends at the first NUL, loses
// its trailing spaces, and is taken as UTF-8 when it is valid UTF-8 (a
// character cut off at the end of the field is dropped), else as
// Windows-1252.
[[nodiscard]] std::string DecodeId3v1Field(std::string_view field);

// TagLib's text as UTF-8. TagLib keeps UTF-16 code units, including
// unpaired surrogates from broken UTF-16 frames; those become U+FFFD.
[[nodiscard]] std::string DecodeTagLibText(const TagLib::String& text);

// Replaces each byte of text that is not part of valid UTF-8 with "?", so
// the size stays the same.
void MaskBrokenUtf8(std::span<char> text);

// Makes TagLib read ISO-8859-1 frames as Windows-1252, which is what Windows
// taggers actually write into them, and ID3v1 fields as DecodeId3v1Field
// does. TagLib's handlers are process-wide; installed once.
void InstallTagTextDecoders();

}  // namespace harvola
