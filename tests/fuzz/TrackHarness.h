#pragma once
// One track through the build's per-track steps, with the invariants that
// must hold for any bytes at all. Shared by the libFuzzer target and the
// corpus replay test.
#include <cstddef>
#include <cstdint>

#include "media/AudioRange.h"
#include "playlist/TrackInfo.h"

using namespace harvola;

namespace fuzzing {

// What the run saw, so the corpus test can tell the seeds still reach the
// interesting paths.
struct TrackOutcome {
    uint64_t size = 0;
    AudioRange range;
    bool headerFound = false;
    int32_t vbrBitrate = 0;
    bool anyTagText = false;
    bool copied = false;
    bool noAudio = false;  // refused as holding nothing but tags
};

TrackOutcome RunTrack(const uint8_t* data, size_t size);

}  // namespace fuzzing
