#pragma once
// A folder a test works in, opened as the engine opens the music folder.
#include <stdexcept>
#include <string>

#include "platform/Folder.h"

namespace fixtures {

// The folder at path, open; throws when it does not open, failing the test.
inline harvola::platform::Folder OpenedFolder(const std::string& path) {
    harvola::platform::Result<harvola::platform::Folder> folder = harvola::platform::Folder::Open(path);
    if (!folder) throw std::runtime_error(path + ": " + folder.error().text);
    return std::move(*folder);
}

}  // namespace fixtures
