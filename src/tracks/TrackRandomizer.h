#pragma once
// Puts the track list into a new random order: one clock-seeded draw per
// track among those not yet taken, each moved to the end of the new order.
#include "log/LogSwitches.h"
#include "log/StatusLog.h"
#include "platform/Clock.h"
#include "tracks/TrackList.h"

namespace harvola {

void RandomizeTracks(TrackList& tracks, StatusLog& log, const LogSwitches& switches, platform::Clock& clock);

}  // namespace harvola
