#pragma once
// The Error of a Win32 error code or of an NTSTATUS: a kind callers decide
// on, and the words other systems give for it. Internal to the platform
// layer's Windows side.
#include <windows.h>
#include <winternl.h>

#include "platform/Error.h"

namespace harvola::platform::win {

// Its text is SystemErrorText's.
[[nodiscard]] Error ErrorFromSystemError(DWORD error);
// The error of GetLastError(), with errno set to the matching value as
// LastErrorText sets it.
[[nodiscard]] Error ErrorFromLastError();
// Its text is StatusText's.
[[nodiscard]] Error ErrorFromStatus(NTSTATUS status);

}  // namespace harvola::platform::win
