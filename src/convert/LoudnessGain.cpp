#include "convert/LoudnessGain.h"

#include <algorithm>
#include <cmath>

namespace harvola {

LoudnessGain DecideLoudnessGain(double targetLufs, double loudnessLufs, double truePeakDb) {
    const double wanted = targetLufs - loudnessLufs;
    const double ceiling = kPeakCeilingDb - truePeakDb;
    if (wanted <= ceiling) return LoudnessGain{wanted, false};
    return LoudnessGain{ceiling, true};
}

Mp3GainSteps DecideMp3GainSteps(double targetLufs, double loudnessLufs, double truePeakDb) {
    const LoudnessGain gain = DecideLoudnessGain(targetLufs, loudnessLufs, truePeakDb);
    const double nearestToTarget = std::round((targetLufs - loudnessLufs) / kMp3GainStepDb);
    if (std::abs(gain.gainDb) < kMp3GainStepDb / 2) return Mp3GainSteps{0, nearestToTarget != 0};
    // Rounding may go up past the ceiling; a step fewer stays under it.
    double steps = std::round(gain.gainDb / kMp3GainStepDb);
    if (steps * kMp3GainStepDb > kPeakCeilingDb - truePeakDb) steps -= 1;
    // global_gain holds 8 bits: no gain is ever more than 255 steps.
    steps = std::clamp(steps, -255.0, 255.0);
    return Mp3GainSteps{static_cast<int>(steps), steps < nearestToTarget};
}

}  // namespace harvola
