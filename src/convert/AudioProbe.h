#pragma once
// What audio a file holds, read with FFmpeg's demuxers without decoding.
#include <expected>
#include <string>

#include "convert/SourceAudio.h"

namespace harvola {

// Why a file's audio cannot be read. Every reason is told the same way (a
// track whose stream cannot be read is judged by its size alone), so only
// the words are kept.
struct ProbeFailure {
    std::string text;  // "no audio stream", FFmpeg's own words, ...
};

using ProbeOutcome = std::expected<SourceAudio, ProbeFailure>;

// Opens the source (a regular file, read through the platform layer, never
// through FFmpeg's own file access) and reads the facts of its best audio
// stream. The average bit rate of a lossy stream is the one MP4 and MP3
// state, measured; for other containers its packets' bytes over its length
// (the whole file is read).
[[nodiscard]] ProbeOutcome ProbeAudio(const std::string& path);

}  // namespace harvola
