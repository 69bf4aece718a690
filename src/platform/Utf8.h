#pragma once
// Strict UTF-8 decoding: overlong forms, surrogates and stray bytes are
// reported one byte at a time as invalid, so callers can replace them.
#include <cstddef>
#include <optional>
#include <string_view>

namespace harvola::platform {

// The one rule for what a control character is: the C0 controls
// (U+0000-U+001F), DEL (U+007F) and the C1 controls (U+0080-U+009F). They
// move a cursor, end a line or start a terminal command instead of showing.
[[nodiscard]] inline bool IsControlCharacter(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

// Bytes of a character in valid (shortest-form) UTF-8.
[[nodiscard]] inline size_t EncodedLength(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Calls visit(codePoint) per character in order; visit(nullopt) per byte that
// does not start a valid sequence.
template <typename Visit>
void ForEachCodePoint(std::string_view text, Visit&& visit) {
    size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            visit(std::optional<char32_t>(lead));
            ++i;
            continue;
        }
        size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        char32_t value = length == 4 ? (lead & 0x07u) : length == 3 ? (lead & 0x0Fu) : (lead & 0x1Fu);
        bool valid = length != 0 && lead <= 0xF4 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            value = (value << 6) | (next & 0x3Fu);
        }
        static constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid && (value < kMinimum[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))) {
            valid = false;
        }
        if (!valid) {
            visit(std::optional<char32_t>());
            ++i;
            continue;
        }
        visit(std::optional<char32_t>(value));
        i += length;
    }
}

}  // namespace harvola::platform
