#pragma once
// The work a build starts ahead of its track loop: the conversions of a
// converting build on every core, and each examined track handed to the
// loudness measuring.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "convert/ConversionCache.h"
#include "convert/LoudnessCache.h"
#include "playlist/BuildRun.h"
#include "playlist/ConversionAhead.h"
#include "playlist/InspectionAhead.h"
#include "playlist/TrackConversion.h"

namespace harvola {

// A converting build's cache and workers, made before the inspection that
// hands them the tracks, and so gone only after it.
struct Conversions {
    std::optional<ConversionCache> cache;
    bool cacheUsable = false;
    std::unique_ptr<ConversionAhead> ahead;
};

// What the inspection hands each examined track to, and how far ahead it reads.
struct StartedConversions {
    InspectionAhead::Examined examined;
    size_t depth;
};

// Starts the conversions of a build that converts, with an inspection
// depth (from depth on) that keeps every worker busy.
[[nodiscard]] StartedConversions StartConversions(const RunContext& run, const BuildProgress& progress,
                                                  Conversions& conversions, size_t depth);

// For each track, how many of it and the tracks after it are in a format
// the game cannot play: those are converted whatever their examination
// says, so the progress counts them before they are examined.
[[nodiscard]] std::vector<size_t> OtherFormatsFrom(const std::vector<std::string>& trackPaths);

// The conversion of the track at index, telling the window how far the
// conversions are while it waits for one.
[[nodiscard]] TrackConversion TakeConversion(ConversionAhead& ahead, size_t index,
                                             const std::vector<std::string>& trackPaths,
                                             const std::vector<size_t>& otherFormatsFrom,
                                             const BuildProgress& progress);

// Each track, once examined, to the measuring, then to the conversions: a
// track the build is sure to leave out is not measured.
[[nodiscard]] InspectionAhead::Examined HandInToMeasuring(const RunContext& run, InspectionAhead::Examined then);

// The measurements' cache beside the converted copies; null, with a debug
// line, when it cannot be used: the tracks are measured all the same.
[[nodiscard]] LoudnessCache* OpenLoudnessCache(const RunContext& run, std::optional<LoudnessCache>& cache);

}  // namespace harvola
