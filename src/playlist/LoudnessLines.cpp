/*
 * Turns a track's loudness measurement into a planned gain and words the log lines that tell of
 * it. PlanMp3Gain runs before the copy is made and returns one plan with both the whole-step gain
 * and the exact one. Once the copy is listed, LogAppliedGain or LogExactGain hands its figures to
 * LogGain, which adds the track to one count of the caller's LoudnessTally. LogLoudnessSummary
 * words those counts, so it belongs after the last track.
 */
#include "playlist/LoudnessLines.h"

#include <charconv>
#include <cmath>

#include "convert/LoudnessGain.h"
#include "log/StatusLog.h"

namespace harvola {

std::string OneDecimal(double value) {
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (std::isnan(value)) return "nan";
    char text[32];
    const double rounded = std::round(value * 10) / 10;
    auto [end, error] = std::to_chars(text, text + sizeof text, rounded == 0 ? 0.0 : rounded,
                                      std::chars_format::fixed, 1);
    return error == std::errc() ? std::string(text, end) : std::string("?");
}

namespace {

void LogLeft(const std::string& name, const std::string& why, StatusLog& log) {
    log.LogLine("Loudness of " + name + " is left as it is: " + why + ".", false);
}

}  // namespace

std::optional<PlannedGain> PlanMp3Gain(const LoudnessResult& result, const std::string& name, double target,
                                       StatusLog& log) {
    if (const LoudnessFailure* failure = std::get_if<LoudnessFailure>(&result)) {
        // The one case that gives nullopt, and it logs nothing: the caller ends the whole build on
        // it.
        if (failure->kind == LoudnessFailure::Kind::Stopped) return std::nullopt;
        log.LogLine("Loudness of " + name + " cannot be measured (" + failure->reason + "); copying it as it is.",
                    false);
        // A default plan has 0 steps and a gain of 0 dB, so the track later counts as left and
        // gets no second line.
        return PlannedGain{};
    }
    const TrackLoudness& loudness = std::get<TrackLoudness>(result);
    if (loudness.outcome == TrackLoudness::Outcome::Silent) {
        LogLeft(name, "it is silent", log);
        return PlannedGain{};
    }
    if (loudness.outcome == TrackLoudness::Outcome::TooShort) {
        LogLeft(name, "it is shorter than 0.4 seconds", log);
        return PlannedGain{};
    }
    log.LogLine("# Loudness: " + OneDecimal(loudness.integratedLufs) + " LUFS, true peak " +
                    OneDecimal(loudness.truePeakDb) + " dBTP, sample peak " + OneDecimal(loudness.samplePeakDb) +
                    " dBFS",
                true);
    // Both gains come from the same measurement: the steps are for a copied MP3, the exact gain
    // for a converted copy. The plan carries both because this function is not told which copy
    // will be made.
    const Mp3GainSteps steps = DecideMp3GainSteps(target, loudness.integratedLufs, loudness.truePeakDb);
    const LoudnessGain exact = DecideLoudnessGain(target, loudness.integratedLufs, loudness.truePeakDb);
    // Filled by position, so the order must match the fields of PlannedGain.
    return PlannedGain{steps.steps, steps.heldBackByPeak, loudness.integratedLufs, exact.gainDb, exact.heldBackByPeak};
}

// Makes the same DecideLoudnessGain call as PlanMp3Gain, so for one measurement and target the
// gain handed to the conversion equals the one logged for it.
double ExactGainDb(const LoudnessResult& result, double target) {
    const TrackLoudness* loudness = std::get_if<TrackLoudness>(&result);
    if (!loudness || loudness->outcome != TrackLoudness::Outcome::Measured) return 0;
    return DecideLoudnessGain(target, loudness->integratedLufs, loudness->truePeakDb).gainDb;
}

namespace {

void LogGain(const std::string& name, double loudnessLufs, double gainDb, bool changed, bool heldBack,
             LoudnessTally& tally, StatusLog& log) {
    // Held back is tested first, so each track lands in exactly one count even when its gain was
    // also changed.
    if (heldBack) {
        ++tally.heldBack;
    } else if (changed) {
        ++tally.evened;
    } else {
        ++tally.left;
    }
    // Comes after the counting: a track whose peaks allow no gain at all counts as held back but
    // gets no line.
    if (!changed) return;
    log.LogLine("Loudness of " + name + ": " + OneDecimal(loudnessLufs) + " LUFS, " +
                    (gainDb > 0 ? "raised by " : "lowered by ") + OneDecimal(std::abs(gainDb)) + " dB" +
                    (heldBack ? " (its peaks allow no more)" : ""),
                false);
}

}  // namespace

void LogAppliedGain(const std::string& name, const PlannedGain& plan, int appliedSteps, LoudnessTally& tally,
                    StatusLog& log) {
    // Frames whose global_gain would leave 0 to 255 hold a copy back as its peaks do.
    const bool heldBack = plan.heldBackByPeak || appliedSteps != plan.steps;
    // The decibels come from the steps the copy took, not the planned ones. With 4 planned and 2
    // applied, the line tells of 2 steps and the track counts as held back.
    LogGain(name, plan.loudnessLufs, appliedSteps * kMp3GainStepDb, appliedSteps != 0, heldBack, tally, log);
}

void LogExactGain(const std::string& name, const PlannedGain& plan, LoudnessTally& tally, StatusLog& log) {
    // A change under 0.05 dB shows as none.
    LogGain(name, plan.loudnessLufs, plan.gainDb, std::abs(plan.gainDb) >= 0.05, plan.gainHeldBack, tally, log);
}

void LogVorbisLeft(const std::string& name, bool converting, StatusLog& log) {
    LogLeft(name,
            converting ? "it is within 1 dB of the target, and Vorbis has no lossless gain"
                       : "Vorbis has no lossless gain; build with --convert to even it out",
            log);
}

// Only a count of exactly 1 takes the singular. Counts of 1, 0 and 2 give "1 track evened out, 0
// tracks left as they were, 2 tracks held back by their peaks."
void LogLoudnessSummary(const LoudnessTally& tally, StatusLog& log) {
    const auto tracks = [](size_t count) { return std::to_string(count) + (count == 1 ? " track" : " tracks"); };
    log.LogLine("Loudness: " + tracks(tally.evened) + " evened out, " + tracks(tally.left) + " left as " +
                    (tally.left == 1 ? "it was" : "they were") + ", " + tracks(tally.heldBack) +
                    " held back by " + (tally.heldBack == 1 ? "its" : "their") + " peaks.",
                false);
}

}  // namespace harvola
