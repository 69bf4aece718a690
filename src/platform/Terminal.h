#pragma once
// Whether an output goes to a terminal, where a line may be rewritten in place.
#include <cstdio>

namespace harvola::platform {

[[nodiscard]] bool IsTerminal(std::FILE* stream);

}  // namespace harvola::platform
