#pragma once
// The one rule for the size limit: a whole number of megabytes from 1 to 512,
// and the two messages that refuse anything else.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr int32_t kMinMaxSizeMb = 1;
inline constexpr int32_t kMaxMaxSizeMb = 512;
inline constexpr int32_t kDefaultMaxSizeMb = 10;

inline constexpr const char* kNotAnIntegerMessage = "Please enter an integer.";
// "Please enter an integer between 1 and 512."
std::string MaxSizeRangeMessage();

// Empty when value is within the limits, else the range message.
std::optional<std::string> MaxSizeError(int32_t value);

// Reads a decimal integer as the size edit does: at most the first 63
// characters, leading blanks skipped, optional sign, digits, rest ignored.
// Values beyond 32 bits saturate. nullopt when no number can be read.
std::optional<int32_t> ReadLeadingInteger(std::string_view text);
