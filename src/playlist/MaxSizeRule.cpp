/*
 * Builds the refusal from the limits themselves; both ends are allowed, so 1 and 512 pass while 0
 * and 513 are refused.
 */
#include "playlist/MaxSizeRule.h"

namespace harvola {

std::string MaxSizeRangeMessage() {
    return "Please enter an integer between " + std::to_string(kMinMaxSizeMb) + " and " +
           std::to_string(kMaxMaxSizeMb) + ".";
}

std::optional<std::string> MaxSizeError(int32_t value) {
    if (value >= kMinMaxSizeMb && value <= kMaxMaxSizeMb) return std::nullopt;
    return MaxSizeRangeMessage();
}

}  // namespace harvola
