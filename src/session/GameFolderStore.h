#pragma once
// Where the remembered game folder lives between runs: the user's settings
// file on Linux, the registry on Windows. Each front end brings its own.
#include <string>

namespace harvola {

class GameFolderStore {
public:
    virtual ~GameFolderStore() = default;
    // Empty when nothing is stored or the store cannot be read.
    [[nodiscard]] virtual std::string Read() const = 0;
    // A failed write is ignored, as the window cannot do anything about it.
    virtual void Write(const std::string& folder) = 0;
};

}  // namespace harvola
