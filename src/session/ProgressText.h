#pragma once
// What the progress view says while a build converts or measures, alike in both windows.
#include <string>

#include "playlist/BuildProgress.h"
#include "session/WindowTexts.h"

namespace harvola {

// "Converting b.flac (2 of 30 converted)", "Measuring x.mp3 (3 of 40)"
[[nodiscard]] inline std::string ProgressText(const ConversionProgress& progress) {
    if (progress.stage == ConversionProgress::Stage::Measuring) {
        return "Measuring " + progress.trackName + " (" + std::to_string(progress.position) + " of " +
               std::to_string(progress.toConvert) + ")";
    }
    return "Converting " + progress.trackName + " (" + std::to_string(progress.done) + " of " +
           std::to_string(progress.toConvert) + " converted)";
}

// The view's caption: what the build waits for.
inline const char* ProgressTitle(const ConversionProgress& progress) {
    return progress.stage == ConversionProgress::Stage::Measuring ? window_texts::kMeasuringTitle
                                                                  : window_texts::kProgressTitle;
}

}  // namespace harvola
