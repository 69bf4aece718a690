#include "convert/ConvertedBitRate.h"

#include <cmath>
#include <iterator>

namespace harvola {

namespace {

constexpr int kSamplesPerFrame = 1152;     // MPEG-1 layer III
constexpr int kEncoderDelaySamples = 576;  // LAME's silence in front of the first sample

}  // namespace

int PreferredBitRate(const SourceAudio& source) {
    const int highest = std::end(kConvertedBitRates)[-1];
    if (source.lossless || source.averageKbps <= 0) return highest;
    for (int kbps : kConvertedBitRates) {
        if (kbps >= source.averageKbps) return kbps;
    }
    return highest;
}

int FittingBitRate(const SourceAudio& source, uint64_t maxBytes) {
    const int preferred = PreferredBitRate(source);
    // From the highest step down: the first one at or below the preferred
    // rate whose copy fits.
    for (auto step = std::rbegin(kConvertedBitRates); step != std::rend(kConvertedBitRates); ++step) {
        if (*step <= preferred && ConvertedSize(source.seconds, *step) <= maxBytes) return *step;
    }
    return 0;
}

uint64_t ConvertedSize(double seconds, int kbps) {
    if (!(seconds > 0)) seconds = 0;  // also NaN
    const auto samples = static_cast<uint64_t>(std::ceil(seconds * kConvertedSampleRate));
    // The encoder's delay in front, the last part-frame padded to a whole
    // one, and one frame more for the decoder's delay it flushes at the end.
    const uint64_t frames = (samples + kEncoderDelaySamples + kSamplesPerFrame - 1) / kSamplesPerFrame + 1;
    // A frame holds 144 * bit rate / sample rate bytes; the padding byte of
    // some frames keeps the stream at exactly that average.
    const uint64_t bitsTimes144 = frames * static_cast<uint64_t>(kbps) * 144000u;
    return (bitsTimes144 + kConvertedSampleRate - 1) / kConvertedSampleRate;
}

}  // namespace harvola
