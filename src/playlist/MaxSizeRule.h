#pragma once
// The one rule for the size limit: a whole number of megabytes from 1 to 512,
// and the message that refuses anything else.
#include <cstdint>
#include <optional>
#include <string>

namespace harvola {

inline constexpr int32_t kMinMaxSizeMb = 1;
inline constexpr int32_t kMaxMaxSizeMb = 512;
inline constexpr int32_t kDefaultMaxSizeMb = 10;

// "Please enter an integer between 1 and 512."
[[nodiscard]] std::string MaxSizeRangeMessage();

// Empty when value is within the limits, else the range message.
[[nodiscard]] std::optional<std::string> MaxSizeError(int32_t value);

}  // namespace harvola
