// FileLock on Windows: LockFileEx on the first byte of the file, through a
// handle of its own opened relative to the folder. Byte-range locks belong
// to the handle, so two opens in one process exclude each other too.
#include "platform/FileLock.h"

#include <windows.h>

#include "platform/Folder.h"
#include "platform/win/ErrorWin.h"
#include "platform/win/NtFiles.h"
#include "platform/win/WideText.h"

namespace harvola::platform {

Result<FileLock> FileLock::TryLock(const Folder& folder, const std::string& name, Kind kind) {
    NTSTATUS status = 0;
    std::optional<HANDLE> handle =
        win::OpenRelative(reinterpret_cast<HANDLE>(folder.Handle()), name,
                          {FILE_GENERIC_READ, FILE_OPEN_IF, FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT},
                          &status);
    if (!handle) return Fail(win::ErrorFromStatus(status));
    std::optional<DWORD> attributes = win::AttributesOf(*handle, &status);
    if (!attributes || win::IsLink(*attributes)) {
        CloseHandle(*handle);
        return Fail(attributes ? LinkRefused() : win::ErrorFromStatus(status));
    }
    OVERLAPPED whole{};
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (kind == Kind::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (!LockFileEx(*handle, flags, 0, 1, 0, &whole)) {
        // ERROR_LOCK_VIOLATION or ERROR_IO_PENDING: Busy, another holder has it.
        const Error error = win::ErrorFromLastError();
        CloseHandle(*handle);
        return Fail(error);
    }
    return FileLock(reinterpret_cast<intptr_t>(*handle));
}

}  // namespace harvola::platform
