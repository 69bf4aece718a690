#pragma once
// Owners of Win32 resources: each holds one handle, device context, selected
// object or COM initialisation and gives it back when it goes out of scope,
// so no return path can leak it. Move-only, all of them a UniqueHandle with
// the traits of their resource; the front ends on Windows and the registry
// settings share them, which is why they live in the platform layer.
#include <windows.h>

#include <objbase.h>

#include "platform/UniqueHandle.h"

namespace harvola::platform::win {

// A handle whose "none" and failure value is null, and the function that
// releases it. A failed release leaves nothing to do, so its result is not
// looked at.
template <typename H, auto Release>
struct NullIsNoneTraits {
    using Handle = H;
    static constexpr H None() { return nullptr; }
    static bool IsValid(H handle) { return handle != nullptr; }
    static void Close(H handle) { Release(handle); }
};
template <typename Handle, auto Release>
using ScopedResource = UniqueHandle<NullIsNoneTraits<Handle, Release>>;

// Kernel objects whose failure value is null (process and thread handles,
// what NtCreateFile opens).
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

// What CreateFileW opens: its failure value is INVALID_HANDLE_VALUE, not null.
struct FileHandleTraits {
    using Handle = HANDLE;
    static Handle None() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Handle handle) { return handle != INVALID_HANDLE_VALUE && handle != nullptr; }
    static void Close(Handle handle) { CloseHandle(handle); }
};
using ScopedFileHandle = UniqueHandle<FileHandleTraits>;

// A window's device context from GetDC, released to that window.
struct WindowDC {
    HWND window = nullptr;
    HDC dc = nullptr;
};
struct WindowDCTraits {
    using Handle = WindowDC;
    static constexpr Handle None() { return {}; }
    static bool IsValid(const Handle& held) { return held.dc != nullptr; }
    static void Close(const Handle& held) { ReleaseDC(held.window, held.dc); }
};
class ScopedGetDC {
public:
    explicit ScopedGetDC(HWND window) : held_(WindowDC{window, GetDC(window)}) {}

    explicit operator bool() const { return static_cast<bool>(held_); }
    [[nodiscard]] HDC get() const { return held_.get().dc; }

private:
    UniqueHandle<WindowDCTraits> held_;
};

// Selects an object into a device context and puts the previous one back,
// so the context is released or reused with its own object selected.
struct Selection {
    HDC dc = nullptr;
    HGDIOBJ previous = nullptr;
};
struct SelectionTraits {
    using Handle = Selection;
    static constexpr Handle None() { return {}; }
    static bool IsValid(const Handle& held) { return held.previous != nullptr && held.previous != HGDI_ERROR; }
    static void Close(const Handle& held) { SelectObject(held.dc, held.previous); }
};
class ScopedSelectObject {
public:
    ScopedSelectObject(HDC dc, HGDIOBJ object) : held_(Selection{dc, SelectObject(dc, object)}) {}

    // Whether the object was selected (and the previous one will return).
    explicit operator bool() const { return static_cast<bool>(held_); }

private:
    UniqueHandle<SelectionTraits> held_;
};

// COM on the calling thread for the owner's lifetime: CoInitializeEx, and
// CoUninitialize only when that succeeded (S_FALSE included: it counts too).
struct ComTraits {
    using Handle = HRESULT;
    static constexpr Handle None() { return CO_E_NOTINITIALIZED; }
    static bool IsValid(Handle result) { return SUCCEEDED(result); }
    static void Close(Handle) { CoUninitialize(); }
};
class ScopedCom {
public:
    explicit ScopedCom(DWORD concurrency) : result_(CoInitializeEx(nullptr, concurrency)) {}

    explicit operator bool() const { return static_cast<bool>(result_); }
    // CoInitializeEx's result, e.g. RPC_E_CHANGED_MODE when the thread has
    // another apartment already.
    [[nodiscard]] HRESULT get() const { return result_.get(); }

private:
    UniqueHandle<ComTraits> result_;
};

}  // namespace harvola::platform::win
