#pragma once
// Everything a playlist build runs with, as plain values. A front end fills
// this from its window or its command line and hands it to BuildPlaylist.
#include <cstdint>
#include <string>

#include "convert/LoudnessGain.h"
#include "playlist/MaxSizeRule.h"
#include "playlist/PlaylistType.h"
#include "log/LogSwitches.h"
#include "media/CodePage.h"

namespace harvola {

struct BuildOptions {
    std::string gameFolder;  // the game's installation folder, used as given
    PlaylistType type = PlaylistType::Gameplay;
    int32_t maxSizeMb = kDefaultMaxSizeMb;
    bool allowVbr = false;
    bool useFileNames = false;          // titles from file names instead of tags
    // Tracks the game cannot play, VBR MP3s when VBR is not allowed and
    // tracks too large to copy become CBR MP3s, kept in the cache folder
    // (empty: the user's cache folder) so a rebuild converts nothing again.
    bool convert = false;
    std::string cacheFolder;
    // Every track brought to loudnessTarget (LUFS): an MP3 copy by whole
    // global_gain steps, a converted track by its exact gain.
    bool evenLoudness = false;
    double loudnessTarget = kDefaultLoudnessTarget;
    std::string codePage = CodePage::kGameCodePage;  // of the playlist's text
    std::string codePageReason;         // why that page, for the debug lines
    LogSwitches log;                    // debug lines, and appending to the log file
    std::string logFileName = "hvq.log";
    // How the front end takes VBR tracks: the end of the line after
    // "Finished" that counts the tracks left out, when VBR tracks are.
    std::string howToTakeVbr;
};

}  // namespace harvola
