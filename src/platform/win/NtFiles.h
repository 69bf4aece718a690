#pragma once
// Entries opened by name relative to an open folder's handle, through
// ntdll's NtCreateFile: Win32 has no call that takes a folder handle and a
// name. Internal to the platform layer's Windows side.
#include <windows.h>
#include <winternl.h>

#include <optional>
#include <string>
#include <string_view>

namespace harvola::platform::win {

inline constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What every folder handle is opened with: enough to list it and to open
// names inside it, and no data access that takes part in write sharing.
inline constexpr ACCESS_MASK kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE | FILE_READ_ATTRIBUTES;

struct RelativeOpen {
    ACCESS_MASK access = FILE_READ_ATTRIBUTES | SYNCHRONIZE;
    ULONG disposition = FILE_OPEN;  // FILE_OPEN, FILE_CREATE, FILE_OPEN_IF
    ULONG options = 0;              // FILE_OPEN_REPARSE_POINT, FILE_DIRECTORY_FILE, ...
    ULONG share = kShareAll;
};

// The handle of name inside folder (an empty name: folder itself, opened
// anew), or nullopt with the NTSTATUS in *status. Names compare ignoring
// letter case, as everywhere on Windows; I/O on the handle is synchronous.
[[nodiscard]] std::optional<HANDLE> OpenRelative(HANDLE folder, std::string_view name, const RelativeOpen& how, NTSTATUS* status);

// The attributes of an open handle's entry; nullopt with the NTSTATUS in *status.
[[nodiscard]] std::optional<DWORD> AttributesOf(HANDLE handle, NTSTATUS* status);
// A symbolic link, junction or mounted volume: every reparse point counts as a link.
[[nodiscard]] inline bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
[[nodiscard]] inline bool IsRealFolder(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !IsLink(attributes);
}

// What the folder's listing says of its entry name (found ignoring letter
// case): the attributes and file ID the listing gives. The listing marks a
// Unix link to a folder under Wine as a reparse point, which a handle
// opened at the name does not show: Wine opens what the link leads to.
struct ListedEntry {
    DWORD attributes = 0;
    LONGLONG fileId = 0;  // 0 where the file system gives none (FAT)
    std::wstring name;    // as the listing writes it
};
[[nodiscard]] std::optional<ListedEntry> ListingOf(HANDLE folder, std::string_view name, NTSTATUS* status);

// Whether the open handle entry, whose attributes are given, is the entry
// listed in folder: the same file ID and, where the system tells both, a
// final path that is the folder's followed by the listed name. Wine opens
// what a Unix link leads to, even to a file, which its listing shows as no
// link at all: the final path is then the target's. A handle on a reparse
// point itself (Windows opens a link itself) is checked by its ID alone.
[[nodiscard]] bool IsListedEntry(HANDLE folder, HANDLE entry, DWORD attributes, const ListedEntry& listed);

// Whether the open entry's final path (links resolved) is folder's followed
// by name, compared as the file system compares names; true where the system
// tells either path not.
[[nodiscard]] bool IsNamedIn(HANDLE entry, HANDLE folder, std::wstring_view name);

// Text of an NTSTATUS, as SystemErrorText gives it for the matching Win32
// error, so a reason reads as it does on other systems.
[[nodiscard]] std::string StatusText(NTSTATUS status);

// Marks the open entry for removal; it goes when its last handle closes
// (at once, where the file system can remove a name still open).
[[nodiscard]] NTSTATUS MarkForRemoval(HANDLE handle);
// Renames the open entry to name in folder, replacing a non-folder entry there.
[[nodiscard]] NTSTATUS RenameInto(HANDLE handle, HANDLE folder, std::string_view name);

}  // namespace harvola::platform::win
