#pragma once
// One writer per folder, across processes: an exclusive lock held on the
// folder itself for as long as the object lives. The folder is never
// deleted by the work it guards, so the lock cannot vanish under a writer.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace harvola::platform {

class Folder;

class FolderLock {
public:
    enum class Refusal { Busy, Failed };
    struct Outcome;

    // Takes the lock on the open folder without waiting: Busy when another
    // writer holds it, Failed (with the system's reason) when it cannot be taken.
    static Outcome TryLock(const Folder& folder);

    FolderLock(FolderLock&& other) noexcept : handle_(std::exchange(other.handle_, kNone)) {}
    FolderLock& operator=(FolderLock&& other) noexcept {
        if (this != &other) {
            Release();
            handle_ = std::exchange(other.handle_, kNone);
        }
        return *this;
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock() { Release(); }

private:
    static constexpr intptr_t kNone = -1;
    explicit FolderLock(intptr_t handle) : handle_(handle) {}
    void Release();  // closing the handle drops the lock

    intptr_t handle_ = kNone;  // a file descriptor, or a HANDLE on Windows
};

struct FolderLock::Outcome {
    std::optional<FolderLock> lock;
    Refusal refusal = Refusal::Failed;  // when lock is empty
    std::string reason;
};

}  // namespace harvola::platform
