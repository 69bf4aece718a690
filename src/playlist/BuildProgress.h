#pragma once
// What a window follows of a running build, and how it stops one. Every
// call comes on the build's own thread, except cancelled, which the
// conversion threads ask too.
#include <cstddef>
#include <functional>
#include <string>

namespace harvola {

// How far a build's conversions, or its measurements of loudness, have come.
struct ConversionProgress {
    enum class Stage { Converting, Measuring };
    size_t done = 0;        // conversions (measurements) finished
    size_t toConvert = 0;   // tracks known so far to need one
    std::string trackName;  // the file name of the track the build is at
    Stage stage = Stage::Converting;
    size_t position = 0;    // measuring: that track's place in the list, from 1
};

// Called after every track that passed the size test, with the track's index
// and the number of tracks: the window pauses and repaints here.
using AfterTrack = std::function<void(size_t index, size_t total)>;

struct BuildProgress {
    AfterTrack afterTrack;
    // While the build converts: at each track that needs a conversion, and
    // about every 50 ms while it waits for one; the same about every 50 ms
    // while it waits for a track's loudness to be measured.
    std::function<void(const ConversionProgress&)> whileConverting;
    // True ends the build where a stop signal would: the previous playlist
    // and its files stay as they were.
    std::function<bool()> cancelled;
};

}  // namespace harvola
