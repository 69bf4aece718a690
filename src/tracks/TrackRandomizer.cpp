/*
 * Builds the complete new order first, taking one randomly drawn position at a time from those
 * remaining, and then replaces the list in a single step.
 */
#include "tracks/TrackRandomizer.h"

#include <string>
#include <vector>

#include "tracks/CRandomRange.h"
#include "tracks/RemainingPositions.h"

namespace harvola {

void RandomizeTracks(TrackList& tracks, StatusLog& log, const LogSwitches& switches, platform::Clock& clock) {
    const std::vector<std::string>& paths = tracks.Paths();
    const size_t n = paths.size();
    std::vector<std::string> newOrder;
    newOrder.reserve(n);
    if (switches.m_bDebug != 0) log.LogLine("Randomizing order of " + std::to_string(n) + " items", true);

    RemainingPositions remaining(n);
    for (size_t k = 0; k < n; ++k) {
        const auto left = static_cast<int32_t>(n - k);
        // With 5 tracks the upper bound falls from 4 to 0, matching the positions not yet taken.
        CRandomRange range(0, left - 1);
        CRandomRange::Seed(clock);
        int32_t index = range.Draw();
        if (switches.m_bDebug != 0) {
            log.LogLine("Random Number: " + std::to_string(index) + ", Items left: " + std::to_string(left), true);
        }
        newOrder.push_back(paths[remaining.Take(static_cast<size_t>(index))]);
    }
    log.LogLine("Removing all lists content", true);
    // paths refers to the list's own vector, so the list may change only after the last read
    // above.
    tracks.ReplaceOrder(std::move(newOrder));
}

}  // namespace harvola
