#pragma once
// One owner for every handle the system gives out: it closes its handle
// once, when it goes, and a move hands the handle over, leaving "none"
// behind. What a handle is, what "none" is and how it is closed come from a
// traits class, as Chromium's ScopedHandle has them:
//   using Handle = ...;
//   static Handle None();              // the value that owns nothing
//   static bool IsValid(Handle);       // false for None() and for failure values
//   static void Close(Handle);         // a failed close leaves nothing to do
#include <cstdint>
#include <utility>

namespace harvola::platform {

template <typename Traits>
class UniqueHandle {
public:
    using Handle = typename Traits::Handle;

    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle_(handle) {}
    ~UniqueHandle() { Reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    explicit operator bool() const { return Traits::IsValid(handle_); }
    Handle get() const { return handle_; }

    // Gives the handle up without closing it.
    [[nodiscard]] Handle Release() { return std::exchange(handle_, Traits::None()); }
    // Closes the handle held, if any, and holds handle instead.
    void Reset(Handle handle = Traits::None()) {
        if (Traits::IsValid(handle_)) Traits::Close(handle_);
        handle_ = handle;
    }

private:
    Handle handle_ = Traits::None();
};

// A file descriptor, or a HANDLE on Windows, as the system's number for it;
// closed by close() or CloseHandle (SystemHandlePosix.cpp, win/SystemHandleWin.cpp).
struct SystemHandleTraits {
    using Handle = intptr_t;
    static constexpr intptr_t None() { return -1; }
    static constexpr bool IsValid(intptr_t handle) { return handle != None(); }
    static void Close(intptr_t handle);
};
using UniqueSystemHandle = UniqueHandle<SystemHandleTraits>;

}  // namespace harvola::platform
