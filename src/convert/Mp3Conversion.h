#pragma once
// A source in any format FFmpeg decodes, made into a CBR MP3 at 44.1 kHz:
// decoded, resampled and encoded a packet at a time, so a long track never
// sits whole in memory.
#include <cstdint>
#include <expected>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "platform/File.h"

namespace harvola {

// A whole converted copy.
struct ConvertedCopy {
    std::optional<std::string> entryPath;  // the converted copy (set by ConversionCache::Convert)
    double seconds = 0;                    // the decoded length of the source
};

// Why there is no copy. A stop carries no words.
struct ConvertFailure {
    enum class Kind {
        Failed,      // the source does not open, decode or convert whole
        Stopped,     // a stop was requested part-way
        TooLarge,    // the copy grew past the size it was allowed
        CacheFault,  // the cache's own failure (ConversionCache::Convert): the source may still convert
    };
    Kind kind = Kind::Failed;
    std::string text;

    [[nodiscard]] bool Is(Kind k) const { return kind == k; }
};

using ConvertOutcome = std::expected<ConvertedCopy, ConvertFailure>;

// Writes the converted source to destination, from its current position:
// MPEG frames only, all of kbps (128 to 256), without an ID3 tag or a
// Xing/Info frame; a mono source stays mono, any other becomes stereo.
// stopRequested is asked between packets. A source that does not open or
// decode, a stop, output past maxBytes, or a copy that is not whole CBR
// frames of the decoded length (CbrFrameCheck) ends it with the failure's kind and
// words and destination part-written. A failed write to destination throws
// platform::FileError. The decoded samples are scaled by gainDb before
// they are held within full scale.
[[nodiscard]] ConvertOutcome ConvertToMp3(const std::string& sourcePath, int kbps, platform::File& destination,
                            const std::function<bool()>& stopRequested,
                            uint64_t maxBytes = std::numeric_limits<uint64_t>::max(), double gainDb = 0);

}  // namespace harvola
