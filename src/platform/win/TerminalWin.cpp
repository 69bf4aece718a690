/*
 * Takes a stream for a terminal when its descriptor is a character device.
 */
#include "platform/Terminal.h"

#include <io.h>

namespace harvola::platform {

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

}  // namespace harvola::platform
