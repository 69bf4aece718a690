#pragma once
// The open file (a descriptor, or a HANDLE on Windows) whose lock a
// FolderLock or FileLock holds: closing it drops the lock, so it is closed
// exactly once, when its last owner goes.
#include <cstdint>
#include <utility>

namespace harvola::platform {

class LockHandle {
public:
    explicit LockHandle(intptr_t handle) : handle_(handle) {}
    LockHandle(LockHandle&& other) noexcept : handle_(std::exchange(other.handle_, kNone)) {}
    LockHandle& operator=(LockHandle&& other) noexcept {
        if (this != &other) {
            Close();
            handle_ = std::exchange(other.handle_, kNone);
        }
        return *this;
    }
    LockHandle(const LockHandle&) = delete;
    LockHandle& operator=(const LockHandle&) = delete;
    ~LockHandle() { Close(); }

private:
    static constexpr intptr_t kNone = -1;
    void Close();

    intptr_t handle_ = kNone;
};

}  // namespace harvola::platform
