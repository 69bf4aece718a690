#pragma once
// How many more files this process may open at once (ulimit -n), so that
// work done in parallel can be sized to fit instead of failing with "Too
// many open files".
#include <cstddef>
#include <optional>

namespace harvola::platform {

// The descriptors left under the limit on open files; nullopt when there is
// no limit worth counting (Windows).
[[nodiscard]] std::optional<std::size_t> OpenFilesLeft();

}  // namespace harvola::platform
