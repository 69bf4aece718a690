#pragma once
// One track of a build: examined, checked, copied or taken from its
// conversion, and listed in the new playlist, or left out with its line.
#include <cstdint>

#include "playlist/BuildRun.h"
#include "playlist/InspectionAhead.h"
#include "playlist/TrackConversion.h"

namespace harvola {

// Builds the track at index of the list; conversion is its conversion in a
// converting build, null otherwise.
[[nodiscard]] TrackResult BuildTrack(RunContext& run, ExaminedTrack& track, int32_t index, TrackConversion* conversion);

}  // namespace harvola
