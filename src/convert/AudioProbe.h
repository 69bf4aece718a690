#pragma once
// What audio a file holds, read with FFmpeg's demuxers without decoding.
#include <optional>
#include <string>

#include "convert/SourceAudio.h"

namespace harvola {

struct ProbeOutcome {
    std::optional<SourceAudio> audio;
    std::string failure;  // a short reason when audio is empty: "no audio stream", FFmpeg's own words, ...
};

// Opens the source (a regular file, read through the platform layer, never
// through FFmpeg's own file access) and reads the facts of its best audio
// stream. The average bit rate of a lossy stream is the one MP4 and MP3
// state, measured; for other containers its packets' bytes over its length
// (the whole file is read).
[[nodiscard]] ProbeOutcome ProbeAudio(const std::string& path);

}  // namespace harvola
