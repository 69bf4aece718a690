#pragma once
// Where a file's audio lies between the tags around it: every ID3v2 tag in
// front; APE, Lyrics3 v1/v2 and ID3v1 behind, in any order and repeated.
#include <cstdint>

#include "media/WindowedFile.h"

namespace harvola {

struct AudioRange {
    uint64_t begin = 0;
    uint64_t end = 0;  // one past the last audio byte
    [[nodiscard]] bool IsWhole(uint64_t fileSize) const { return begin == 0 && end == fileSize; }
};

// Never fails on malformed tags: a tag whose sizes do not fit the file is
// taken as audio, except an ID3v2 tag in front that claims more than the file
// holds yet has whole frames: it ends where they and its zero padding do.
// Run again on a copy of the range's bytes, it finds the whole copy: the
// copy holds no tag.
// Read errors throw platform::FileError.
[[nodiscard]] AudioRange FindAudioRange(WindowedFile& file);

}  // namespace harvola
