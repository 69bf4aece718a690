#pragma once
// The Xing or Info frame that LAME and most encoders put first holds the
// number of audio frames behind it and the size of the whole stream. When
// that size matches the stream exactly, nothing was cut off or added since
// it was written and the count can be believed; a walk over every frame of
// a large file costs far more than copying it.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "media/AudioRange.h"
#include "media/WindowedFile.h"

namespace harvola {

struct InfoFrame {
    bool variable = false;  // "Xing" (variable bit rate) rather than "Info"
    uint32_t frames = 0;
    uint32_t bytes = 0;
    uint32_t frameSize = 0;  // of the info frame itself
    int rate = 0;
    double smallestFrame = 0;  // bytes of a frame of this kind at the lowest and highest bit rate
    double largestFrame = 0;

    // The counts must describe frames that could exist: an average frame
    // size between the smallest and largest possible, or, for a constant bit
    // rate, the size of the info frame's own bit rate.
    [[nodiscard]] bool Describes(uint64_t streamSize) const;
};

// Where a Xing or Info header sits in an MPEG layer III frame, in bytes
// behind the four header bytes: after the CRC, when the frame has one, and
// the side information, whose size depends on the MPEG version and whether
// the frame is mono.
[[nodiscard]] size_t InfoHeaderOffset(bool mpeg1, bool mono, bool crc);

// The info frame at the start of range; nullopt when the first bytes are no
// MPEG layer III frame holding one with both a frame count and a stream size.
// Read errors throw platform::FileError.
[[nodiscard]] std::optional<InfoFrame> ReadInfoFrame(WindowedFile& file, const AudioRange& range);

}  // namespace harvola
