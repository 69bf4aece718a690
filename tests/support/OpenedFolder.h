#pragma once
// A folder a test works in, opened as the engine opens the music folder.
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/Folder.h"

namespace fixtures {

// The folder at path, open; throws when it does not open, failing the test.
inline harvola::platform::Folder OpenedFolder(const std::string& path) {
    std::string reason;
    std::optional<harvola::platform::Folder> folder = harvola::platform::Folder::Open(path, &reason);
    if (!folder) throw std::runtime_error(path + ": " + reason);
    return std::move(*folder);
}

}  // namespace fixtures
