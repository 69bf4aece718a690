/*
 * Ends a held lock by closing its system handle.
 */
#include "platform/LockHandle.h"

#include <windows.h>

namespace harvola::platform {

void LockHandle::Close() {
    if (handle_ == kNone) return;
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
    // Marked empty so that a second Close returns early.
    handle_ = kNone;
}

}  // namespace harvola::platform
