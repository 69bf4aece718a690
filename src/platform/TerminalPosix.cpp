/*
 * Asks isatty about the stream's descriptor; a failure reads as false.
 */
#include "platform/Terminal.h"

#include <unistd.h>

namespace harvola::platform {

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

}  // namespace harvola::platform
