#pragma once
// Strict UTF-8 decoding: overlong forms, surrogates and stray bytes are
// reported one byte at a time as invalid, so callers can replace them.
#include <optional>
#include <string_view>

namespace platform {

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

}  // namespace platform
