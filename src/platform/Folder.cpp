// What an open folder does the same on every system; FolderPosix.cpp and
// win/FolderWin.cpp do the rest through the descriptor or the handle.
#include "platform/Folder.h"

#include "platform/PathText.h"

namespace harvola::platform {

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, kNone);
        path_ = std::move(other.path_);
    }
    return *this;
}

std::string Folder::PathOf(const std::string& name) const { return JoinPath(path_, name); }

}  // namespace harvola::platform
