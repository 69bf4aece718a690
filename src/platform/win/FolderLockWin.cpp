// The music folder's lock on Windows: the open folder opened once more,
// through its own handle, for adding files (a folder's FILE_WRITE_DATA)
// without FILE_SHARE_WRITE. A second such open, from any process, fails
// with a sharing violation until the handle is closed, while listings and
// the files inside the folder stay usable: they never open the folder for
// writing.
#include "platform/FolderLock.h"

#include <windows.h>

#include "platform/Folder.h"
#include "platform/win/NtFiles.h"

namespace harvola::platform {

namespace {

// From ntstatus.h, which clashes with the status codes windows.h defines.
constexpr NTSTATUS kStatusSharingViolation = static_cast<NTSTATUS>(0xC0000043L);

}  // namespace

FolderLock::Outcome FolderLock::TryLock(const Folder& folder) {
    Outcome outcome;
    // Only data access takes part in write sharing (attributes do not), so
    // the lock asks for FILE_ADD_FILE and grants every sharing but writing.
    win::RelativeOpen how{FILE_LIST_DIRECTORY | FILE_ADD_FILE, FILE_OPEN, FILE_DIRECTORY_FILE,
                          FILE_SHARE_READ | FILE_SHARE_DELETE};
    NTSTATUS status = 0;
    std::optional<HANDLE> handle = win::OpenRelative(reinterpret_cast<HANDLE>(folder.Handle()), "", how, &status);
    if (!handle) {
        outcome.refusal = status == kStatusSharingViolation ? Refusal::Busy : Refusal::Failed;
        outcome.reason = win::StatusText(status);
        return outcome;
    }
    outcome.lock = FolderLock(reinterpret_cast<intptr_t>(*handle));
    return outcome;
}

}  // namespace harvola::platform
