#pragma once
// How a build with evened-out loudness decides each track's gain from its
// measurement, and the lines that tell of it.
#include <cstddef>
#include <optional>
#include <string>

#include "convert/TrackLoudness.h"

namespace harvola {

class StatusLog;

// A loudness or gain with one decimal and a point, whatever the locale.
[[nodiscard]] std::string OneDecimal(double value);

// What became of the tracks' loudness, for the line after "Finished".
struct LoudnessTally {
    size_t evened = 0;     // raised or lowered to the target
    size_t left = 0;       // left as they were: near the target, silent, short, unmeasured, Vorbis
    size_t heldBack = 0;   // raised less than the target asks, for their peaks
};

// The MP3 gain planned for one copy, in whole global_gain steps.
struct PlannedGain {
    int steps = 0;
    bool heldBackByPeak = false;
    double loudnessLufs = 0;
    // The exact gain, for a converted copy, and whether the peaks set it.
    double gainDb = 0;
    bool gainHeldBack = false;
};

// The exact gain to target of a measured track; 0 for any other.
[[nodiscard]] double ExactGainDb(const LoudnessResult& result, double target);

// Logs the measurement of name (debug lines; a line when it is left as it
// is) and plans its gain to target. nullopt when the build was stopped.
// A track that is not measured, silent or too short gets steps 0 and its
// line.
[[nodiscard]] std::optional<PlannedGain> PlanMp3Gain(const LoudnessResult& result, const std::string& name,
                                                     double target, StatusLog& log);

// The line of a copy whose gain was planned, once the steps applied (its
// frames may allow fewer) are known; counts it.
void LogAppliedGain(const std::string& name, const PlannedGain& plan, int appliedSteps, LoudnessTally& tally,
                    StatusLog& log);
// The same for a converted copy, which took the exact gain.
void LogExactGain(const std::string& name, const PlannedGain& plan, LoudnessTally& tally, StatusLog& log);

// A copied Ogg Vorbis track: its loudness is left, with the reason (its
// copy then counts as one left with 0 steps).
// converting: the build converts, so the copy is within 1 dB of the target.
void LogVorbisLeft(const std::string& name, bool converting, StatusLog& log);

void LogLoudnessSummary(const LoudnessTally& tally, StatusLog& log);

}  // namespace harvola
