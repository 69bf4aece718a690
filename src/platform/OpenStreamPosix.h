#pragma once
// The one way files are opened on POSIX systems, by path or by name inside
// an open folder. Internal to the platform layer.
#include <cstdio>
#include <string>

#include "platform/File.h"

namespace harvola::platform::posix {

// The opened stream, or nullptr with errno set. folder is AT_FDCWD or an
// open folder's descriptor; extraFlags are added to the mode's own.
[[nodiscard]] std::FILE* OpenStream(int folder, const std::string& name, File::Mode mode, int extraFlags);
// Why an open failed, for the user.
[[nodiscard]] Error OpenFailure(int errorNumber);

}  // namespace harvola::platform::posix
