#pragma once
// What a conversion needs of FFmpeg and LAME, as one table. On Linux the
// table is in the conversion module (harvola/harvola-convert.so in the
// library folder beside the programs' bin folder: lib, or lib/<triplet> in
// /usr), loaded on the first conversion, so that a run
// that converts nothing maps none of those libraries; on Windows, and in
// the tests, it is linked in.
#include <cstdint>
#include <functional>
#include <string>

#include "convert/AudioProbe.h"
#include "convert/Mp3Conversion.h"
#include "convert/TrackLoudness.h"

namespace harvola {

struct Codecs {
    int version = 0;  // kCodecsVersion of the code that made the table
    ProbeOutcome (*probeAudio)(const std::string& path) = nullptr;
    ConvertOutcome (*convertToMp3)(const std::string& sourcePath, int kbps, platform::File& destination,
                                   const std::function<bool()>& stopRequested, uint64_t maxBytes,
                                   double gainDb) = nullptr;
    // The versions of the libraries a copy depends on, for the cache's key.
    std::string (*versions)() = nullptr;
    // A track's loudness and peaks, for evening out loudness.
    LoudnessResult (*measureLoudness)(const std::string& path, LoudnessDecoder decoder,
                                      const std::function<bool()>& stopRequested, PeakMetering peaks) = nullptr;
    // The versions of the libraries a measurement depends on, for its cache key.
    std::string (*meterVersions)() = nullptr;
};

// Changes whenever the table or a type it passes changes.
inline constexpr int kCodecsVersion = 4;

// The table made from the code linked with it: what the module exports.
[[nodiscard]] Codecs LinkedCodecs();

// This program's codecs, loaded on first use where they are a module. When
// the module cannot be loaded, every entry fails with the reason.
[[nodiscard]] const Codecs& ConversionCodecs();

}  // namespace harvola
