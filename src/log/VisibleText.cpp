#include "log/VisibleText.h"

#include <optional>

#include "platform/Utf8.h"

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

bool IsC0OrDelete(char32_t c) { return c < 0x20 || c == 0x7F; }
bool IsC1(char32_t c) { return c >= 0x80 && c <= 0x9F; }

// Bytes of a character in valid (shortest-form) UTF-8.
size_t EncodedLength(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

}  // namespace

std::string VisibleText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    platform::ForEachCodePoint(text, [&](std::optional<char32_t> c) {
        const size_t length = c ? EncodedLength(*c) : 1;
        const std::string_view bytes = text.substr(at, length);
        at += length;
        // A byte that is no part of a valid character is taken as it is: in
        // 0x80-0x9F a terminal reading Latin-1 or similar runs it as a C1 control.
        const char32_t shown = c ? *c : static_cast<unsigned char>(bytes.front());
        if (IsC0OrDelete(shown) || IsC1(shown)) {
            AppendEscapes(out, bytes);
        } else {
            out += bytes;
        }
    });
    return out;
}
