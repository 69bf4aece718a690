#pragma once
// A source in any format FFmpeg decodes, made into a CBR MP3 at 44.1 kHz:
// decoded, resampled and encoded a packet at a time, so a long track never
// sits whole in memory.
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "platform/File.h"

namespace harvola {

struct ConvertOutcome {
    std::optional<std::string> entryPath;  // the converted copy (set by ConversionCache::Convert)
    double seconds = 0;                    // the decoded length of the source
    std::string failure;                   // why there is no copy
    bool stopped = false;                  // a stop was requested part-way
    bool tooLarge = false;                 // the copy grew past the size it was allowed
};

// Writes the converted source to destination, from its current position:
// MPEG frames only, all of kbps (128 to 256), without an ID3 tag or a
// Xing/Info frame; a mono source stays mono, any other becomes stereo.
// stopRequested is asked between packets. A source that does not open or
// decode, a stop, output past maxBytes, or a copy that is not whole CBR
// frames of the decoded length (CbrFrameCheck) ends it with failure (or
// stopped) set and destination part-written. A failed write to destination throws
// platform::FileError. The decoded samples are scaled by gainDb before
// they are held within full scale.
[[nodiscard]] ConvertOutcome ConvertToMp3(const std::string& sourcePath, int kbps, platform::File& destination,
                            const std::function<bool()>& stopRequested,
                            uint64_t maxBytes = std::numeric_limits<uint64_t>::max(), double gainDb = 0);

}  // namespace harvola
