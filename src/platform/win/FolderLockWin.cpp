// The music folder's lock on Windows: the open folder opened once more,
// through its own handle, for adding files (a folder's FILE_WRITE_DATA)
// without FILE_SHARE_WRITE. A second such open, from any process, fails
// with a sharing violation until the handle is closed, while listings and
// the files inside the folder stay usable: they never open the folder for
// writing.
#include "platform/FolderLock.h"

#include <windows.h>

#include "platform/Folder.h"
#include "platform/win/ErrorWin.h"
#include "platform/win/NtFiles.h"

namespace harvola::platform {

Result<FolderLock> FolderLock::TryLock(const Folder& folder) {
    // Only data access takes part in write sharing (attributes do not), so
    // the lock asks for FILE_ADD_FILE and grants every sharing but writing.
    win::RelativeOpen how{FILE_LIST_DIRECTORY | FILE_ADD_FILE, FILE_OPEN, FILE_DIRECTORY_FILE,
                          FILE_SHARE_READ | FILE_SHARE_DELETE};
    NTSTATUS status = 0;
    std::optional<HANDLE> handle = win::OpenRelative(reinterpret_cast<HANDLE>(folder.Handle()), "", how, &status);
    // A sharing violation, Busy: another writer holds it.
    if (!handle) return Fail(win::ErrorFromStatus(status));
    return FolderLock(reinterpret_cast<intptr_t>(*handle));
}

}  // namespace harvola::platform
