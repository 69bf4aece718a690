/*
 * Closes a Windows handle that is carried as an intptr_t, ignoring CloseHandle's result.
 */
#include <windows.h>

#include "platform/UniqueHandle.h"

namespace harvola::platform {

void SystemHandleTraits::Close(intptr_t handle) { CloseHandle(reinterpret_cast<HANDLE>(handle)); }

}  // namespace harvola::platform
