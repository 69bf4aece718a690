#pragma once
// What the progress view says while a build converts, alike in both windows.
#include <string>

#include "playlist/BuildProgress.h"

namespace harvola {

// "Converting b.flac (2 of 30 converted)"
[[nodiscard]] inline std::string ProgressText(const ConversionProgress& progress) {
    return "Converting " + progress.trackName + " (" + std::to_string(progress.done) + " of " +
           std::to_string(progress.toConvert) + " converted)";
}

}  // namespace harvola
