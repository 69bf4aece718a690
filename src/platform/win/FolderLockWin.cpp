// The music folder's lock on Windows: the folder itself opened for adding
// files (a folder's FILE_WRITE_DATA) without FILE_SHARE_WRITE. A second such
// open, from any process, fails with a sharing violation until the handle is
// closed, while listings and the files inside the folder stay usable: they
// never open the folder for writing.
#include "platform/FolderLock.h"

#include <windows.h>

#include "platform/win/WideText.h"

namespace platform {

FolderLock::Outcome FolderLock::TryLock(const std::string& folder) {
    Outcome outcome;
    // Only data access takes part in write sharing (attributes do not), so
    // the lock asks for FILE_ADD_FILE and grants every sharing but writing.
    HANDLE handle = CreateFileW(win::Widen(folder).c_str(), FILE_LIST_DIRECTORY | FILE_ADD_FILE,
                                FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        outcome.refusal = error == ERROR_SHARING_VIOLATION ? Refusal::Busy : Refusal::Failed;
        outcome.reason = win::SystemErrorText(error);
        return outcome;
    }
    outcome.lock = FolderLock(reinterpret_cast<intptr_t>(handle));
    return outcome;
}

void FolderLock::Release() {
    if (handle_ == kNone) return;
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = kNone;
}

}  // namespace platform
