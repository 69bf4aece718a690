#pragma once
// A lock on a file inside an open folder, shared by many holders or held by
// one alone, across processes and between two opens in one process. The
// file is made when missing and never followed when it is a link.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/LockHandle.h"

namespace harvola::platform {

class Folder;

class FileLock {
public:
    enum class Kind { Shared, Exclusive };
    enum class Refusal { Busy, Failed };
    struct Outcome;

    // Takes the lock on name in folder without waiting: Busy when a holder
    // of the other kind (or any, for Exclusive) has it, Failed with the
    // system's reason when the file cannot be made or opened.
    static Outcome TryLock(const Folder& folder, const std::string& name, Kind kind);

private:
    explicit FileLock(intptr_t handle) : handle_(handle) {}

    LockHandle handle_;
};

struct FileLock::Outcome {
    std::optional<FileLock> lock;
    Refusal refusal = Refusal::Failed;  // when lock is empty
    std::string reason;
};

}  // namespace harvola::platform
