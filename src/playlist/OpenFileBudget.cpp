#include "playlist/OpenFileBudget.h"

#include <algorithm>

namespace harvola {

namespace {

// What a build opens besides once it is under way (what it holds already
// is counted as used): the copy being written, hvq.log, a folder listing.
constexpr std::size_t kHeldBesides = 8;
constexpr std::size_t kPerWorker = 3;  // its source (twice while probing) and its entry
constexpr std::size_t kMinDepth = 2;
constexpr std::size_t kPerMeasuring = 2;  // its source and its cache entry

std::size_t Needed(const AheadSizes& sizes) {
    // A track ahead holds its source and, once converted, its entry.
    return sizes.depth * (sizes.workers > 0 ? 2 : 1) + sizes.workers * kPerWorker;
}

}  // namespace

AheadSizes FitToOpenFiles(AheadSizes wanted, std::optional<std::size_t> left) {
    if (!left) return wanted;
    const std::size_t budget = *left > kHeldBesides ? *left - kHeldBesides : 0;
    AheadSizes sizes = wanted;
    // Fewer workers first, each keeping the depth that feeds it (two tracks each and two more).
    while (Needed(sizes) > budget && sizes.workers > 1) {
        --sizes.workers;
        sizes.depth = std::min(wanted.depth, 2 * sizes.workers + 2);
    }
    while (Needed(sizes) > budget && sizes.depth > kMinDepth) --sizes.depth;
    return sizes;
}

std::size_t FitMeasuringToOpenFiles(std::size_t wanted, std::optional<std::size_t> left) {
    if (!left) return wanted;
    const std::size_t budget = *left > kHeldBesides ? *left - kHeldBesides : 0;
    return std::max<std::size_t>(1, std::min(wanted, budget / 2 / kPerMeasuring));
}

std::optional<std::size_t> LeftBesideMeasuring(std::optional<std::size_t> left, std::size_t measuring) {
    if (!left) return left;
    const std::size_t held = measuring * kPerMeasuring;
    return *left > held ? *left - held : 0;
}

}  // namespace harvola
