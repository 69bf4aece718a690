#pragma once
// The versions of the libraries that make a converted copy, and a measurement.
#include <string>

namespace harvola {

// LAME's, libavcodec's, libavformat's and libswresample's, joined.
[[nodiscard]] std::string CodecVersions();
// Those, with libmpg123's and libebur128's: a measurement decodes with
// FFmpeg or libmpg123 and meters with libebur128.
[[nodiscard]] std::string MeterVersions();

}  // namespace harvola
