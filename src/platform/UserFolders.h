#pragma once
// Folders the system keeps for the user's own files.
#include <optional>
#include <string>

namespace harvola::platform {

// Where the user's programs keep data they can make again: $XDG_CACHE_HOME
// (an absolute path), else ~/.cache, on Linux; %LOCALAPPDATA% on Windows.
// nullopt when the system names none.
[[nodiscard]] std::optional<std::string> UserCacheFolder();

// Harvola's own folder in it, for what it keeps between runs: "harvola" on
// Linux, "Harvola" on Windows, as each system's programs name theirs.
// nullopt when the system names no cache folder.
std::optional<std::string> ProgramCacheFolder();

}  // namespace harvola::platform
