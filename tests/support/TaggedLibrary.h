#pragma once
// Libraries of small real MP3 tracks tagged as a player's would be: title,
// artist and a cover picture in front, ID3v1 behind, so every copy differs
// from its source.
#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/WholePlaylist.h"

namespace fixtures {

struct TaggedTrack {
    std::string path;
    std::string audio;  // the encoder's bytes, which a copy must hold exactly
};

// count tracks in dir/folder named "<folder> NN.mp3", CBR 128 kbit/s, track
// i lasting seconds + (i % distinct) / 20 s: distinct encoder runs, cycled
// (0: every track its own audio).
std::vector<TaggedTrack> MakeTaggedLibrary(const TempDir& dir, const std::string& folder, size_t count,
                                           double seconds, size_t distinct = 0);

// count tracks tagged as above, each its own audio yet all short: track i
// is CBR at one of eight bit rates, cycled, and lasts seconds + (i / 8) /
// 20 s. Libraries whose lengths do not overlap share no audio.
std::vector<TaggedTrack> MakeDistinctLibrary(const TempDir& dir, const std::string& folder, size_t count,
                                             double seconds);

std::vector<std::string> PathsOf(const std::vector<TaggedTrack>& tracks);

// The Gameplay copy name of each position, with the audio of whichever
// library has a track there.
AcceptedAudio GameplayCopiesOf(const std::vector<std::vector<TaggedTrack>>& libraries);

}  // namespace fixtures
