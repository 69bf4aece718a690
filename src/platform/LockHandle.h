#pragma once
// The open file (a descriptor, or a HANDLE on Windows) whose lock a
// FolderLock or FileLock holds: closing it drops the lock, so it is closed
// exactly once, when its last owner goes.
#include "platform/UniqueHandle.h"

namespace harvola::platform {

using LockHandle = UniqueSystemHandle;

}  // namespace harvola::platform
