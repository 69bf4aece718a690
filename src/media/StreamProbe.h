#pragma once
// The MPEG audio stream between a file's tags, walked with libmpg123: its
// length and, when its frames use more than one bit rate, their average.
#include <cstdint>
#include <memory>
#include <optional>

#include "media/AudioRange.h"
#include "media/WindowedFile.h"

namespace harvola {

struct Mp3HeaderInfo {
    int32_t time = 0;        // length in whole seconds, rounded to nearest
    int32_t vbrBitrate = 0;  // average bits per second when frames use more than one bit rate, else 0
};

class StreamProbe {
public:
    StreamProbe();
    ~StreamProbe();

    // nullopt when range holds no MPEG audio stream (Ogg and other files).
    // Read errors throw platform::FileError.
    [[nodiscard]] std::optional<Mp3HeaderInfo> Inspect(WindowedFile& file, const AudioRange& range);

private:
    struct Decoder;
    // Set up on first use. Setting one up costs more than reading the first
    // frames of a file, so one serves every file the probe inspects.
    std::unique_ptr<Decoder> decoder_;
};

}  // namespace harvola
