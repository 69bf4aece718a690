#pragma once
// What one playlist build shares between its tracks: the options, the open
// music folder and the new playlist, the copies made so far and the counts.
#include <cstddef>
#include <string>
#include <vector>

#include "playlist/BuildOptions.h"
#include "playlist/BuildProgress.h"
#include "playlist/LoudnessLines.h"
#include "playlist/PartialFiles.h"
#include "playlist/TrackCopy.h"
#include "platform/File.h"
#include "platform/Folder.h"

namespace harvola {

class CodePage;
class LoudnessAhead;
class StatusLog;

inline constexpr const char* kPlaylistLineEnd = "\r\n";  // the game reads CR LF on every platform

enum class TrackOutcome { Listed, TooLarge, VbrEncoded, NoAudio, Failed, Stopped };

struct TrackResult {
    TrackOutcome outcome;
    bool passedSizeTest;  // the window pauses and repaints after such a track
};

// Everything one run shares between its tracks.
struct RunContext {
    const BuildOptions& options;
    CodePage& codePage;
    StatusLog& log;
    const platform::Folder& folder;
    PartialFiles& partials;
    platform::File& playlist;
    CopyBuffer buffer;
    std::vector<std::string> copiesMade;  // final names, in playlist order
    size_t converted = 0;   // tracks converted by this build
    size_t fromCache = 0;   // converted copies an earlier build left in the cache
    LoudnessAhead* loudness = nullptr;  // with evenLoudness
    LoudnessTally loudnessTally;
    const BuildProgress* progress = nullptr;
    size_t measuring = 0;  // loudness workers, each holding files open
};

}  // namespace harvola
