#pragma once
// How much a track is raised or lowered to reach the loudness target: the
// target minus its loudness, lowered where its true peak would otherwise
// pass -1 dBTP. An MP3 copy takes the gain in whole steps of its granules'
// global_gain, each 2^(1/4) in amplitude (about 1.5 dB).
namespace harvola {

// The ReplayGain 2.0 reference, and the range a build takes.
inline constexpr double kDefaultLoudnessTarget = -18.0;
inline constexpr double kLowestLoudnessTarget = -30.0;
inline constexpr double kHighestLoudnessTarget = -10.0;
// Room left for the peaks a lossy decoder adds on top of the true peak.
inline constexpr double kPeakCeilingDb = -1.0;
// 20 log10(2^(1/4)).
inline constexpr double kMp3GainStepDb = 1.5051499783199060;

[[nodiscard]] constexpr bool IsLoudnessTargetInRange(double target) {
    return target >= kLowestLoudnessTarget && target <= kHighestLoudnessTarget;
}

struct LoudnessGain {
    double gainDb = 0;
    bool heldBackByPeak = false;  // the peak ceiling, not the target, set the gain
};

struct Mp3GainSteps {
    int steps = 0;  // added to every global_gain; negative lowers
    bool heldBackByPeak = false;  // fewer steps than the nearest to the target's gain
    [[nodiscard]] double GainDb() const { return steps * kMp3GainStepDb; }
};

[[nodiscard]] LoudnessGain DecideLoudnessGain(double targetLufs, double loudnessLufs, double truePeakDb);

// The nearest whole number of steps to the gain, fewer where that would take
// the true peak over the ceiling; 0 when the gain is less than half a step,
// so a track near the target, or whose own peak passes the ceiling by less
// than half a step, is copied as it is.
[[nodiscard]] Mp3GainSteps DecideMp3GainSteps(double targetLufs, double loudnessLufs, double truePeakDb);

}  // namespace harvola
