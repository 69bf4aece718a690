// Folder entries on Windows, never followed: a reparse point (symbolic link,
// junction, mounted volume) is a Link and is removed as an entry, so nothing
// it leads to is touched.
#include "platform/EntryOps.h"

#include <windows.h>

#include "platform/win/WideText.h"

namespace platform {

namespace {

bool Fails(std::string* reason) {
    const std::string text = win::LastErrorText();
    if (reason != nullptr) *reason = text;
    return false;
}

}  // namespace

std::optional<EntryFacts> ExamineEntry(const std::string& path, std::string* reason) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(win::Widen(path).c_str(), GetFileExInfoStandard, &data)) {
        Fails(reason);
        return std::nullopt;
    }
    EntryFacts facts;
    const DWORD attributes = data.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        facts.kind = EntryFacts::Kind::Link;
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        facts.kind = EntryFacts::Kind::Folder;
    } else if ((attributes & FILE_ATTRIBUTE_DEVICE) == 0) {
        facts.kind = EntryFacts::Kind::File;
    }
    return facts;
}

bool RemoveEntry(const std::string& path, std::string* reason) {
    const std::wstring wide = win::Widen(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // A link to a folder is a folder entry: RemoveDirectoryW removes the link
    // itself and leaves its target alone.
    const bool folderLink = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    const BOOL removed = folderLink ? RemoveDirectoryW(wide.c_str()) : DeleteFileW(wide.c_str());
    return removed != 0 || Fails(reason);
}

bool RemoveFolder(const std::string& path, std::string* reason) {
    const std::wstring wide = win::Widen(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        SetLastError(ERROR_DIRECTORY);  // a link, not a folder
        return Fails(reason);
    }
    return RemoveDirectoryW(wide.c_str()) != 0 || Fails(reason);
}

bool ReplaceWith(const std::string& finished, const std::string& target, std::string* reason) {
    return MoveFileExW(win::Widen(finished).c_str(), win::Widen(target).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0 ||
           Fails(reason);
}

void SyncFolder(const std::string&) {
    // Windows has no flush for a folder's entries; MOVEFILE_WRITE_THROUGH
    // already waited for each rename to reach the disk.
}

}  // namespace platform
