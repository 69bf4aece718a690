#pragma once
// One complete playlist build: folder preparation, cleaning of the type's old
// copies, and per track inspection, verdict, copy, playlist entry and strip.
#include <string>
#include <vector>

#include "playlist/BuildOptions.h"
#include "playlist/BuildProgress.h"
#include "playlist/JobResult.h"

namespace harvola {

class CodePage;
class StatusLog;

// Runs the steps in order with options already checked. Read or write
// failures while copying or writing the playlist throw platform::FileError;
// everything written until then stays, except a partial copy.
[[nodiscard]] JobResult RunPlaylistBuild(const BuildOptions& options, const std::vector<std::string>& trackPaths,
                           CodePage& codePage, StatusLog& log, const BuildProgress& progress);

}  // namespace harvola
