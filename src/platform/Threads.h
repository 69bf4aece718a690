#pragma once
// Starting a thread as a value: the system may refuse one (a limit on
// threads, processes or address space), and the caller then goes on with
// fewer, or does the work on its own thread.
#include <cstddef>
#include <functional>
#include <thread>

#include "platform/Error.h"

namespace harvola::platform {

// The least stack a thread started here gets, whatever the stack limit
// (ulimit -s) that the system would otherwise give every thread says:
// FFmpeg's parsers and LAME need more than a small limit leaves.
inline constexpr std::size_t kLeastThreadStack = std::size_t{2} << 20;

// Starts body on a thread of its own; the system's error when no thread
// could be started. body must not throw: nothing
// is left to take what it throws.
[[nodiscard]] Result<std::thread> StartThread(std::function<void()> body);

}  // namespace harvola::platform
