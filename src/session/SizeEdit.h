#pragma once
// How the window's size edit reads its text: the dialog's own validation,
// before the engine's rule for the limit applies.
#include <cstdint>
#include <optional>
#include <string_view>

namespace harvola {

inline constexpr const char* kNotAnIntegerMessage = "Please enter an integer.";

// Reads a decimal integer as the size edit does: at most the first 63
// characters, leading blanks skipped, optional sign, digits, rest ignored.
// Values beyond 32 bits saturate. nullopt when no number can be read.
[[nodiscard]] std::optional<int32_t> ReadLeadingInteger(std::string_view text);

}  // namespace harvola
