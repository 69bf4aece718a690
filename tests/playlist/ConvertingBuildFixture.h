#pragma once
// An engine build with conversion on, shared by the playlist tests that
// convert: a game folder and a cache in a temporary folder, the log written
// there, and the lines the build reports kept.
#include <filesystem>
#include <string>
#include <vector>

#include "playlist/PlaylistJob.h"
#include "support/Fixtures.h"
#include "support/ValueHolders.h"

namespace playlisttest {

struct ConvertingBuildFixture {
    fixtures::TempDir dir;
    std::string game = dir.Join("ZAQ");
    std::string music = fixtures::NativePath(game + "/res/Sound/Music");
    std::string cache = dir.Join("cache");
    LineListHolder lines;
    harvola::BuildOptions options;

    ConvertingBuildFixture() {
        std::filesystem::create_directories(game);
        options.gameFolder = game;
        options.convert = true;
        options.cacheFolder = cache;
        options.logFileName = dir.Join("hvq.log");
    }

    harvola::JobResult Run(const std::vector<std::string>& paths) {
        lines.lines.clear();
        return harvola::BuildPlaylist(options, paths, lines);
    }
};

}  // namespace playlisttest
