#pragma once
// One complete playlist build: folder preparation, cleaning of the type's old
// copies, and per track inspection, verdict, copy, playlist entry and strip.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "job/CodePage.h"
#include "job/JobSettings.h"

class StatusLog;

struct BuildRequest {
    const JobSettings& settings;
    PlaylistType type;
    const std::vector<std::string>& trackPaths;
    CodePage& codePage;
    // Called after every track that passed the size test, with the track's
    // index and the number of tracks: the window pauses and repaints here.
    std::function<void(size_t index, size_t total)> afterTrack;
};

struct BuildResult {
    bool finished = false;
    std::string failure;  // why the build stopped short of "Finished"
};

// Read or write failures while copying or writing the playlist throw
// platform::FileError; everything written until then stays, except a partial copy.
BuildResult RunPlaylistBuild(const BuildRequest& request, StatusLog& log);
