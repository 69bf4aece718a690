#pragma once
// The bit rate a converted copy gets: the lowest of a few CBR steps that is
// not below the source's own, stepped down when the copy would be too large.
#include <cstdint>

#include "convert/SourceAudio.h"

namespace harvola {

inline constexpr int kConvertedBitRates[] = {128, 160, 192, 224, 256};
inline constexpr int kConvertedSampleRate = 44100;

// The lowest step not below the source's average bit rate; the highest step
// for a lossless source, one of unknown rate and one above every step.
[[nodiscard]] int PreferredBitRate(const SourceAudio& source);

// The preferred rate, stepped down until the copy's size is within maxBytes;
// 0 when even the lowest step is too large.
[[nodiscard]] int FittingBitRate(const SourceAudio& source, uint64_t maxBytes);

// Bytes of a CBR copy of seconds at kbps: whole MPEG-1 layer III frames at
// 44.1 kHz, with the encoder's delay and last part-frame, rounded up. Never
// below what the encoder writes.
[[nodiscard]] uint64_t ConvertedSize(double seconds, int kbps);

}  // namespace harvola
