#pragma once
// The versions of the libraries that make a converted copy.
#include <string>

namespace harvola {

// LAME's, libavcodec's, libavformat's and libswresample's, joined.
[[nodiscard]] std::string CodecVersions();

}  // namespace harvola
