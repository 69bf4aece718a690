#pragma once
// How far ahead a build may work under a limit on the files it may open at
// once (ulimit -n): each track examined ahead holds its source open, each
// conversion done ahead holds its cache entry until the build takes it, and
// each worker at work holds its source and its entry. A build sized to the
// limit takes longer instead of leaving tracks out with "Too many open
// files".
#include <cstddef>
#include <optional>

namespace harvola {

struct AheadSizes {
    std::size_t workers;  // conversion workers; 0 for a build that converts nothing
    std::size_t depth;    // tracks examined ahead of the build
};

// wanted cut down, as little as may be, to fit in left descriptors (nullopt:
// no limit), keeping at least one worker for a build that converts and a
// depth of 2.
[[nodiscard]] AheadSizes FitToOpenFiles(AheadSizes wanted, std::optional<std::size_t> left);

// The loudness workers, each holding a source and an entry of the
// measurements' cache, cut down to half the descriptors left at most,
// keeping one; and the descriptors left for the rest of the build beside them.
std::size_t FitMeasuringToOpenFiles(std::size_t wanted, std::optional<std::size_t> left);
std::optional<std::size_t> LeftBesideMeasuring(std::optional<std::size_t> left, std::size_t measuring);

}  // namespace harvola
