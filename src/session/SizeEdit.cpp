/*
 * Parses the size edit's text in one pass: blanks, one optional sign, then digits up to the first
 * other character.
 */
#include "session/SizeEdit.h"

#include <algorithm>
#include <limits>

namespace harvola {

std::optional<int32_t> ReadLeadingInteger(std::string_view text) {
    text = text.substr(0, 63);
    size_t i = 0;
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    size_t firstDigit = i;
    int64_t value = 0;
    // One more than the largest int32. Capping at each digit keeps 63 digits from overflowing, and
    // 2147483648 negated is exactly the smallest int32.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), kLimit);
    }
    // No digit was read, as for an empty text, "-" or "abc".
    if (i == firstDigit) return std::nullopt;
    if (negative) value = -value;
    value = std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(value);
}

}  // namespace harvola
