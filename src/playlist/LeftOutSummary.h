#pragma once
// The lines after "Finished" that sum up the tracks a build left out.
#include <string>

#include "playlist/JobResult.h"

namespace harvola {

// How many tracks could not be read or copied (or converted, when the build
// converts): the message of the build's TracksLeftOut failure.
[[nodiscard]] std::string FailedTracksLine(size_t failed, bool converting);

// Every reason with its count, then, when VBR files were left out,
// howToTakeVbr (what the front end offers for them). Empty when none was
// left out.
[[nodiscard]] std::string LeftOutSummaryLine(const LeftOutCounts& counts, bool converting, const std::string& howToTakeVbr);

}  // namespace harvola
