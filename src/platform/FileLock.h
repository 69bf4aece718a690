#pragma once
// A lock on a file inside an open folder, shared by many holders or held by
// one alone, across processes and between two opens in one process. The
// file is made when missing and never followed when it is a link.
#include <cstdint>
#include <string>

#include "platform/Error.h"
#include "platform/LockHandle.h"

namespace harvola::platform {

class Folder;

class FileLock {
public:
    enum class Kind { Shared, Exclusive };

    // Takes the lock on name in folder without waiting: a Busy error when a
    // holder of the other kind (or any, for Exclusive) has it, another kind
    // when the file cannot be made or opened.
    [[nodiscard]] static Result<FileLock> TryLock(const Folder& folder, const std::string& name, Kind kind);

private:
    explicit FileLock(intptr_t handle) : handle_(handle) {}

    LockHandle handle_;
};

}  // namespace harvola::platform
