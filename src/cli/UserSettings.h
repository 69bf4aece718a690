#pragma once
// The game folder the window remembers on this system, for harvola-build's
// default.
#include <string>

namespace harvola::cli {

// Empty when none is remembered; a store that cannot be read says so on
// standard error and counts as none.
[[nodiscard]] std::string ReadRememberedGameFolder();

}  // namespace harvola::cli
