#pragma once
// One writer per folder, across processes: an exclusive lock held on the
// folder itself for as long as the object lives. The folder is never
// deleted by the work it guards, so the lock cannot vanish under a writer.
#include <cstdint>
#include "platform/Error.h"
#include "platform/LockHandle.h"

namespace harvola::platform {

class Folder;

class FolderLock {
public:
    // Takes the lock on the open folder without waiting: a Busy error when
    // another writer holds it, another kind when it cannot be taken.
    [[nodiscard]] static Result<FolderLock> TryLock(const Folder& folder);

private:
    explicit FolderLock(intptr_t handle) : handle_(handle) {}

    LockHandle handle_;
};

}  // namespace harvola::platform
