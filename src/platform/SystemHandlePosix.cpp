/*
 * Closes descriptors for UniqueHandle, which first checks that they are valid.
 */
#include <unistd.h>

#include "platform/UniqueHandle.h"

namespace harvola::platform {

void SystemHandleTraits::Close(intptr_t handle) { ::close(static_cast<int>(handle)); }

}  // namespace harvola::platform
