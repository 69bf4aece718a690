#pragma once
// One complete playlist build: folder preparation, cleaning of the type's old
// copies, and per track inspection, verdict, copy, playlist entry and strip.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "playlist/BuildOptions.h"
#include "playlist/JobResult.h"

namespace harvola {

class CodePage;
class StatusLog;

// Called after every track that passed the size test, with the track's index
// and the number of tracks: the window pauses and repaints here.
using AfterTrack = std::function<void(size_t index, size_t total)>;

// Runs the steps in order with options already checked. Read or write
// failures while copying or writing the playlist throw platform::FileError;
// everything written until then stays, except a partial copy.
JobResult RunPlaylistBuild(const BuildOptions& options, const std::vector<std::string>& trackPaths,
                           CodePage& codePage, StatusLog& log, const AfterTrack& afterTrack);

}  // namespace harvola
