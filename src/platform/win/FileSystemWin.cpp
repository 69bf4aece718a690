// Files and folders on Windows through the wide Win32 calls. A reparse
// point (symbolic link or junction) is what a link is on Linux.
#include "platform/FileSystem.h"

#include <windows.h>

#include <algorithm>

#include "platform/PathText.h"
#include "platform/win/WideText.h"

namespace fs = std::filesystem;

namespace harvola::platform {

namespace {

bool IsLinkAttribute(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// Describes the entry itself: GetFileAttributesExW does not follow a link, which is how Examine
// notices one before asking for its target.
std::optional<WIN32_FILE_ATTRIBUTE_DATA> EntryAttributes(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(win::Widen(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return data;
}

// Facts of what a path leads to, links followed, from a handle that asks
// for no access, so neither sharing nor permissions get in the way.
std::optional<BY_HANDLE_FILE_INFORMATION> TargetInformation(const std::string& path) {
    // Backup semantics are what let CreateFileW open a folder; without
    // FILE_FLAG_OPEN_REPARSE_POINT the open goes through links to their target.
    HANDLE handle = CreateFileW(win::Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    if (!known) return std::nullopt;
    return info;
}

}  // namespace

// char8_t makes fs::path take the bytes as UTF-8; from plain char it would read them in the
// system's narrow code page.
fs::path ToFsPath(const std::string& path) { return fs::path(std::u8string(path.begin(), path.end())); }

std::string FromFsPath(const fs::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Missing covers every failure to read the attributes, denied access included, and a link whose
// target cannot be opened. IsGone is the stricter question.
PathKind Examine(const std::string& path) {
    std::optional<WIN32_FILE_ATTRIBUTE_DATA> entry = EntryAttributes(path);
    if (!entry) return PathKind::Missing;
    DWORD attributes = entry->dwFileAttributes;
    if (IsLinkAttribute(attributes)) {
        std::optional<BY_HANDLE_FILE_INFORMATION> target = TargetInformation(path);
        if (!target) return PathKind::Missing;
        attributes = target->dwFileAttributes;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Folder : PathKind::Other;
}

bool IsGone(const std::string& path) {
    // A link with a lost target still has an entry, so it is not gone. Other errors, such as
    // denied access, also give false, because they don't prove absence.
    if (GetFileAttributesW(win::Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder) {
    // JoinPath adds a separator even after one, so a folder such as "C:\" gets its "*" appended
    // directly.
    const std::string pattern = !folder.empty() && IsSeparator(folder.back()) ? folder + "*" : JoinPath(folder, "*");
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(win::Widen(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        // An empty drive root has no entries at all; anything else failed.
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return std::vector<FolderEntry>{};
        return std::nullopt;
    }
    std::vector<FolderEntry> entries;
    do {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        FolderEntry entry;
        entry.name = win::Narrow(name);
        entry.isLink = IsLinkAttribute(found.dwFileAttributes);
        // A link's own directory attribute says nothing about whether its target still exists, so
        // links are examined through to the target; a broken one is listed with isFolder false.
        entry.isFolder = entry.isLink ? Examine(JoinPath(folder, entry.name)) == PathKind::Folder
                                      : (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entries.push_back(std::move(entry));
    } while (FindNextFileW(search, &found));
    // Read before FindClose, which may overwrite the last error.
    const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(search);
    // A listing that breaks off midway still returns the entries gathered so far; nullopt is kept
    // for a failure that yielded none.
    if (!complete && entries.empty()) return std::nullopt;
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return LessIgnoreCase(a.name, b.name); });
    return entries;
}

std::optional<uint64_t> FileSize(const std::string& path) {
    std::optional<BY_HANDLE_FILE_INFORMATION> info = TargetInformation(path);
    if (!info || (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return std::nullopt;
    // Widened before the shift, since a 32-bit value cannot be shifted by 32: high 1 and low 5
    // give 4294967301.
    return (static_cast<uint64_t>(info->nFileSizeHigh) << 32) | info->nFileSizeLow;
}

// Volume serial and file index belong to the target, so a folder reached directly and through a
// link gives the same text. The colons keep parts such as 1, 23 and 12, 3 apart.
std::optional<std::string> FolderIdentity(const std::string& path) {
    std::optional<BY_HANDLE_FILE_INFORMATION> info = TargetInformation(path);
    if (!info) return std::nullopt;
    return std::to_string(info->dwVolumeSerialNumber) + ":" + std::to_string(info->nFileIndexHigh) + ":" +
           std::to_string(info->nFileIndexLow);
}

}  // namespace harvola::platform
