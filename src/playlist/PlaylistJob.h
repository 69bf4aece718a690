#pragma once
// The engine's entry points for every front end: a playlist build and a
// reset of the music folder, each from plain values, each answering with a
// JobResult. Status lines go through the status log as the job runs: to the
// line list, and to the log file while saving is on.
#include <string>
#include <vector>

#include "playlist/BuildOptions.h"
#include "playlist/JobResult.h"
#include "playlist/PlaylistBuild.h"
#include "log/LineListControl.h"
#include "log/StatusLog.h"

namespace harvola {

inline constexpr const char* kChooseFolderFirst = "Please choose the ZAQ folder first.";
inline constexpr const char* kPlaylistRestored = "The ZAQ default playlist is restored.";

// Checks the options (game folder, size limit, code page), then builds the
// playlist of options.type from trackPaths in their order. A failed file
// operation ends the build and comes back as a FileFailure.
[[nodiscard]] JobResult BuildPlaylist(const BuildOptions& options, const std::vector<std::string>& trackPaths,
                        LineListControl& statusLines, const BuildProgress& progress = {});

// Empties the music folder below gameFolder; each entry that stays is a line
// of log.
[[nodiscard]] JobResult ResetPlaylist(const std::string& gameFolder, StatusLog& log);

}  // namespace harvola
