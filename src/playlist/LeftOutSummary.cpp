/*
 * Words the counts of left-out tracks as sentences for the user, matching singular or plural and
 * naming conversion only when the build converts.
 */
#include "playlist/LeftOutSummary.h"

#include <utility>
#include <vector>

namespace harvola {

// A count of 1 without converting gives "1 track could not be read or copied and is left out of
// the playlist."
std::string FailedTracksLine(size_t failed, bool converting) {
    return std::to_string(failed) + (failed == 1 ? " track" : " tracks") +
           (converting ? " could not be read, converted or copied and " : " could not be read or copied and ") +
           (failed == 1 ? "is" : "are") + " left out of the playlist.";
}

std::string LeftOutSummaryLine(const LeftOutCounts& counts, bool converting, const std::string& howToTakeVbr) {
    const std::vector<std::pair<size_t, const char*>> reasons = {
        {counts.tooLarge, "too large"},
        {counts.vbr, "VBR encoded"},
        {counts.noAudio, "holding no audio"},
        {counts.failed,
         converting ? "that could not be read, converted or copied" : "that could not be read or copied"},
    };
    std::string parts;
    size_t total = 0;
    // Reasons with a zero count are skipped: 2 too large and 1 VBR give "Left out of the playlist:
    // 3 tracks (2 too large, 1 VBR encoded)." followed by howToTakeVbr.
    for (const auto& [count, reason] : reasons) {
        if (count == 0) continue;
        parts += (parts.empty() ? "" : ", ") + std::to_string(count) + " " + reason;
        total += count;
    }
    if (total == 0) return {};
    std::string line = "Left out of the playlist: " + std::to_string(total) + (total == 1 ? " track (" : " tracks (") +
                       parts + ").";
    if (counts.vbr > 0) line += " " + howToTakeVbr;
    return line;
}

}  // namespace harvola
