// libFuzzer entry: the input is the whole content of one source track.
#include <cstddef>
#include <cstdint>

#include "TrackHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::RunTrack(data, size);
    return 0;
}
