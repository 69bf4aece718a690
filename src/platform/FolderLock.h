#pragma once
// One writer per folder, across processes: an exclusive lock held on the
// folder itself for as long as the object lives. The folder is never
// deleted by the work it guards, so the lock cannot vanish under a writer.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/LockHandle.h"

namespace harvola::platform {

class Folder;

class FolderLock {
public:
    enum class Refusal { Busy, Failed };
    struct Outcome;

    // Takes the lock on the open folder without waiting: Busy when another
    // writer holds it, Failed (with the system's reason) when it cannot be taken.
    static Outcome TryLock(const Folder& folder);

private:
    explicit FolderLock(intptr_t handle) : handle_(handle) {}

    LockHandle handle_;
};

struct FolderLock::Outcome {
    std::optional<FolderLock> lock;
    Refusal refusal = Refusal::Failed;  // when lock is empty
    std::string reason;
};

}  // namespace harvola::platform
