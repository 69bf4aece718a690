#pragma once
// One complete playlist build in the music folder it opens and locks: what a
// cut-off build left there is completed or removed, then each track is
// examined, judged, copied (or converted, ahead of the loop, and its gain
// set when loudness is evened out) and listed. Every file is written under
// a temporary name and put in place only once all are whole; the type's old
// copies go after that.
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
// what was written until then under temporary names is removed, and the
// previous playlist and its copies stay as they were.
[[nodiscard]] JobResult RunPlaylistBuild(const BuildOptions& options, const std::vector<std::string>& trackPaths,
                           CodePage& codePage, StatusLog& log, const BuildProgress& progress);

}  // namespace harvola
