#pragma once
// Owners of Win32 resources: each holds one handle, device context, selected
// object or COM initialisation and gives it back when it goes out of scope,
// so no return path can leak it. Move-only; the front ends on Windows and the
// registry settings share them, which is why they live in the platform layer.
#include <windows.h>

#include <objbase.h>

#include <utility>

namespace harvola::platform::win {

// A handle whose "none" value is null, and the function that releases it.
// A failed release leaves nothing to do, so its result is not looked at.
template <typename Handle, auto Release>
class ScopedResource {
public:
    ScopedResource() = default;
    explicit ScopedResource(Handle handle) : handle_(handle) {}
    ~ScopedResource() { Free(); }
    ScopedResource(ScopedResource&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    ScopedResource& operator=(ScopedResource&& other) noexcept {
        if (this != &other) {
            Free();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    ScopedResource(const ScopedResource&) = delete;
    ScopedResource& operator=(const ScopedResource&) = delete;

    explicit operator bool() const { return handle_ != nullptr; }
    [[nodiscard]] Handle get() const { return handle_; }

private:
    void Free() {
        if (handle_) Release(handle_);
        handle_ = nullptr;
    }

    Handle handle_ = nullptr;
};

// Kernel objects whose failure value is null (process and thread handles,
// not CreateFileW's INVALID_HANDLE_VALUE).
using ScopedHandle = ScopedResource<HANDLE, CloseHandle>;
using ScopedFont = ScopedResource<HFONT, DeleteObject>;
using ScopedCursor = ScopedResource<HCURSOR, DestroyCursor>;
using ScopedIcon = ScopedResource<HICON, DestroyIcon>;
using ScopedKey = ScopedResource<HKEY, RegCloseKey>;
using ScopedMenu = ScopedResource<HMENU, DestroyMenu>;
// A window made by the program itself, destroyed on the thread that made it.
using ScopedWindow = ScopedResource<HWND, DestroyWindow>;
// Memory the shell hands back from the COM task allocator (an item ID list).
template <typename Pointer>
using ScopedCoTaskMem = ScopedResource<Pointer, CoTaskMemFree>;

// A window's device context from GetDC, released to that window.
class ScopedGetDC {
public:
    explicit ScopedGetDC(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~ScopedGetDC() { Free(); }
    ScopedGetDC(ScopedGetDC&& other) noexcept
        : window_(other.window_), dc_(std::exchange(other.dc_, nullptr)) {}
    ScopedGetDC& operator=(ScopedGetDC&& other) noexcept {
        if (this != &other) {
            Free();
            window_ = other.window_;
            dc_ = std::exchange(other.dc_, nullptr);
        }
        return *this;
    }
    ScopedGetDC(const ScopedGetDC&) = delete;
    ScopedGetDC& operator=(const ScopedGetDC&) = delete;

    explicit operator bool() const { return dc_ != nullptr; }
    [[nodiscard]] HDC get() const { return dc_; }

private:
    void Free() {
        if (dc_) ReleaseDC(window_, dc_);
        dc_ = nullptr;
    }

    HWND window_;
    HDC dc_;
};

// Selects an object into a device context and puts the previous one back,
// so the context is released or reused with its own object selected.
class ScopedSelectObject {
public:
    ScopedSelectObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~ScopedSelectObject() { Restore(); }
    ScopedSelectObject(ScopedSelectObject&& other) noexcept
        : dc_(other.dc_), previous_(std::exchange(other.previous_, nullptr)) {}
    ScopedSelectObject& operator=(ScopedSelectObject&& other) noexcept {
        if (this != &other) {
            Restore();
            dc_ = other.dc_;
            previous_ = std::exchange(other.previous_, nullptr);
        }
        return *this;
    }
    ScopedSelectObject(const ScopedSelectObject&) = delete;
    ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;

    // Whether the object was selected (and the previous one will return).
    explicit operator bool() const { return previous_ != nullptr && previous_ != HGDI_ERROR; }

private:
    void Restore() {
        if (*this) SelectObject(dc_, previous_);
        previous_ = nullptr;
    }

    HDC dc_;
    HGDIOBJ previous_;
};

// COM on the calling thread for the owner's lifetime: CoInitializeEx, and
// CoUninitialize only when that succeeded (S_FALSE included: it counts too).
class ScopedCom {
public:
    explicit ScopedCom(DWORD concurrency) : result_(CoInitializeEx(nullptr, concurrency)) {}
    ~ScopedCom() { Free(); }
    ScopedCom(ScopedCom&& other) noexcept : result_(std::exchange(other.result_, CO_E_NOTINITIALIZED)) {}
    ScopedCom& operator=(ScopedCom&& other) noexcept {
        if (this != &other) {
            Free();
            result_ = std::exchange(other.result_, CO_E_NOTINITIALIZED);
        }
        return *this;
    }
    ScopedCom(const ScopedCom&) = delete;
    ScopedCom& operator=(const ScopedCom&) = delete;

    explicit operator bool() const { return SUCCEEDED(result_); }
    // CoInitializeEx's result, e.g. RPC_E_CHANGED_MODE when the thread has
    // another apartment already.
    [[nodiscard]] HRESULT get() const { return result_; }

private:
    void Free() {
        if (SUCCEEDED(result_)) CoUninitialize();
        result_ = CO_E_NOTINITIALIZED;
    }

    HRESULT result_;
};

}  // namespace harvola::platform::win
