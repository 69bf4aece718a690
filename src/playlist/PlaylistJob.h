#pragma once
// The engine's entry points for every front end: a playlist build and a
// reset of the music folder, each from plain values, each answering with a
// JobResult. Status lines go to the given line list as the job runs.
#include <string>
#include <vector>

#include "playlist/BuildOptions.h"
#include "playlist/JobResult.h"
#include "playlist/PlaylistBuild.h"
#include "log/LineListControl.h"

namespace harvola {

inline constexpr const char* kChooseFolderFirst = "Please choose the ZAQ folder first.";
inline constexpr const char* kPlaylistRestored = "The ZAQ default playlist is restored.";

// Checks the options (game folder, size limit, code page), then builds the
// playlist of options.type from trackPaths in their order. A failed file
// operation ends the build and comes back as a FileFailure.
JobResult BuildPlaylist(const BuildOptions& options, const std::vector<std::string>& trackPaths,
                        LineListControl& statusLines, const AfterTrack& afterTrack = {});

// Empties the music folder below gameFolder.
JobResult ResetPlaylist(const std::string& gameFolder, LineListControl& statusLines);

}  // namespace harvola
