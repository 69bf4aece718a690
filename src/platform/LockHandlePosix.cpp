/*
 * Closes the descriptor and leaves kNone behind, so a repeated call returns early.
 */
#include "platform/LockHandle.h"

#include <unistd.h>

namespace harvola::platform {

void LockHandle::Close() {
    if (handle_ == kNone) return;
    ::close(static_cast<int>(handle_));
    handle_ = kNone;
}

}  // namespace harvola::platform
