#pragma once
// What real audio in the formats a build converts can be: a stream whose
// header claims more is refused before anything is decoded, so no claim of
// a file's decides how much memory or time its conversion takes.
#include <cstdint>
#include <optional>
#include <string>

namespace harvola {

// AAC's lowest rate is 7350 Hz, MPEG's and Opus's 8000; old PCM sound files
// go down to 4000. FLAC's streams stop at 655350 Hz, and PCM is recorded at
// 768 kHz at most. Resampling 1 GHz down would need a 1.4 GB filter.
inline constexpr int kLowestSampleRate = 4000;
inline constexpr int kHighestSampleRate = 768000;
// 22.2 sound has 24 channels, third-order ambisonics 16; FLAC stops at 8.
inline constexpr int kMostChannels = 32;
// FLAC's largest block is 65535 samples; Vorbis's 8192, the others fewer.
inline constexpr int kLargestFrameSamples = 65535;
// WAV and ASF keep a block's size in 16 bits.
inline constexpr int kLargestBlockBytes = 65535;
// A day: the largest copy the game takes (512 MB at 128 kbit/s) lasts 9 hours.
inline constexpr double kLongestSeconds = 24 * 3600.0;

struct StreamFacts {
    int sampleRate = 0;
    int channels = 0;
    int frameSamples = 0;   // samples per coded frame, 0 when the container does not say
    int blockBytes = 0;     // bytes per coded block, 0 when the container does not say
    double seconds = 0;     // the length the container states, 0 when it states none
    int bitsPerSample = 0;  // of a PCM codec, whose size follows from its length; else 0
    uint64_t fileSize = 0;
};

// Why facts cannot describe real audio, or nullopt when they can.
[[nodiscard]] std::optional<std::string> ImpossibleFact(const StreamFacts& facts);

// The same for a decoded frame, whose rate and channels may differ from
// the stream's first ones.
[[nodiscard]] std::optional<std::string> ImpossibleFrame(int sampleRate, int channels);

}  // namespace harvola
