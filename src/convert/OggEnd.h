#pragma once
// Whether an Ogg file ends where its stream does. Its length is read from
// the last page's granule position, so a file cut short states the length
// of what is left, and FFmpeg decodes the rest without a word: only the end
// page's flag tells that the stream went on.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/File.h"

namespace harvola {

// Why file, of size bytes, holds no whole last Ogg page with the end of
// stream flag set, or nullopt when it does. Bytes after that page (a tag
// some programs append) are let be. Read errors throw platform::FileError.
[[nodiscard]] std::optional<std::string> OggEndFailure(platform::File& file, uint64_t size);

}  // namespace harvola
