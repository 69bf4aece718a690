#pragma once
// What inspection finds out about one source track.
#include <cstdint>
#include <optional>
#include <string>

#include "media/TrackTexts.h"

namespace harvola {

struct TrackInfo {
    std::string sourcePath;
    std::string baseName;   // file name without folder and extension
    std::string extension;  // from the last dot, dot included; may be empty
    bool headerFound = false;
    int32_t length = 0;      // seconds; 0 without a header
    int32_t vbrBitrate = 0;  // 0 for constant bit rate and without a header
    std::optional<uint64_t> size;  // nullopt when the file could not be examined
    std::string sizeError;         // why, when size is nullopt
    // Why the tags or the stream could not be read, when a read failed.
    std::optional<std::string> readFailure;
    // Bytes of audio between the tags; nullopt when the file would not open
    // (its copy then fails with the reason).
    std::optional<uint64_t> audioBytes;
    TrackTexts texts;
};

// Each refusal but Unreadable leaves a track out by rule: the file is there
// and was read, it just does not belong in the playlist.
enum class TrackVerdict { Accepted, TooLarge, VbrEncoded, NoAudio, Unreadable };

}  // namespace harvola
