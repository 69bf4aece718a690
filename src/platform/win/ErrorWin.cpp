#include "platform/win/ErrorWin.h"

#include <cerrno>

#include "platform/FileError.h"
#include "platform/win/NtFiles.h"
#include "platform/win/WideText.h"

namespace harvola::platform::win {

namespace {

// From ntstatus.h, which clashes with the status codes windows.h defines.
constexpr NTSTATUS kStatusFileIsADirectory = static_cast<NTSTATUS>(0xC00000BAL);

// The codes whose errno match says too little or nothing; the rest take
// the kind of their errno value.
Error::Kind KindOf(DWORD error) {
    switch (error) {
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_IO_PENDING:
        case ERROR_BUSY: return Error::Kind::Busy;
        case ERROR_OPERATION_ABORTED:
        case ERROR_CANCELLED: return Error::Kind::Interrupted;
        case ERROR_NOT_A_REPARSE_POINT:
        case ERROR_CANT_ACCESS_FILE: return Error::Kind::Other;
        default: {
            const int number = ErrnoFromSystemError(error);
            return number != 0 ? ErrorFromErrno(number).kind : Error::Kind::Other;
        }
    }
}

}  // namespace

Error ErrorFromSystemError(DWORD error) { return {KindOf(error), SystemErrorText(error)}; }

Error ErrorFromLastError() {
    const DWORD error = GetLastError();
    return {KindOf(error), LastErrorText()};
}

Error ErrorFromStatus(NTSTATUS status) {
    if (status == kStatusFileIsADirectory) return {Error::Kind::IsAFolder, StatusText(status)};
    return {KindOf(RtlNtStatusToDosError(status)), StatusText(status)};
}

}  // namespace harvola::platform::win
