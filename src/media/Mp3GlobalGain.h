#pragma once
// An MP3 made louder or softer without decoding it. Each granule and channel
// of a Layer III frame states its global_gain, and the decoded audio scales
// by 2^(global_gain / 4): adding whole steps to that 8-bit field changes the
// loudness by 1.5 dB a step and nothing else, and taking them off again gives
// the same bytes back. A frame's CRC-16, when it has one, follows the change.
//
// Frames are believed as the stream probe believes them: runs of frames back
// to back with one MPEG version and sample rate, four frames long, or in a
// stream too short for that, ending where it does. Everything else stays as
// it is: junk between runs, a frame followed by junk (it may be one cut
// short, or junk that starts like a frame), a frame cut short at the end,
// free-format frames, the Xing, Info or VBRI frame that starts a run, and
// granules that code no sound (their values decode as zero at any gain).
#include <cstdint>
#include <span>

#include "platform/File.h"

namespace harvola {

struct GlobalGainChange {
    int64_t frames = 0;         // audio frames found
    int64_t changedFrames = 0;  // of those, the frames whose bytes changed
    bool clamped = false;       // some value would have left 0 to 255 and was held at the end it passed
    // The most steps up and down that clamp nothing, from the values before
    // the change: 255 minus the largest, and the smallest. 0 when no frame
    // codes any sound.
    int largestRaise = 0;
    int largestLowering = 0;
};

// Adds steps to every global_gain in stream. Steps 0 changes nothing and
// tells how far a gain may go.
[[nodiscard]] GlobalGainChange ApplyGlobalGain(std::span<unsigned char> stream, int steps);

// The same for the whole of file, an MP3 without tags opened for reading and
// writing. It is read in blocks of a megabyte, and only the bytes between
// the first and last change of a block are written back; steps 0 writes
// nothing. Read and write errors throw platform::FileError.
[[nodiscard]] GlobalGainChange ApplyGlobalGain(platform::File& file, int steps);

}  // namespace harvola
