#include "log/VisibleText.h"

#include <optional>

#include "platform/Utf8.h"

namespace harvola {

namespace {

void AppendEscape(std::string& out, unsigned char byte) {
    constexpr char kHexDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
}

void AppendEscapes(std::string& out, std::string_view bytes) {
    for (char c : bytes) AppendEscape(out, static_cast<unsigned char>(c));
}

}  // namespace

std::string VisibleText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    platform::ForEachCodePoint(text, [&](std::optional<char32_t> c) {
        const size_t length = c ? platform::EncodedLength(*c) : 1;
        const std::string_view bytes = text.substr(at, length);
        at += length;
        // A byte that is no part of a valid character is taken as it is: in
        // 0x80-0x9F a terminal reading Latin-1 or similar runs it as a C1 control.
        const char32_t shown = c ? *c : static_cast<unsigned char>(bytes.front());
        if (platform::IsControlCharacter(shown)) {
            AppendEscapes(out, bytes);
        } else {
            out += bytes;
        }
    });
    return out;
}

}  // namespace harvola
