#include "convert/CbrFrameCheck.h"

#include <algorithm>
#include <iterator>

#include "convert/ConvertedBitRate.h"

namespace harvola {

namespace {

constexpr int kSamplesPerFrame = 1152;
constexpr int kEncoderDelaySamples = 576;
// MPEG-1 layer III's bit rates by their index in the frame header.
constexpr int kBitRates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};

}  // namespace

CbrFrameCheck::CbrFrameCheck(int kbps) : kbps_(kbps) {
    const auto* found = std::find(std::begin(kBitRates), std::end(kBitRates), kbps);
    bitRateIndex_ = found == std::end(kBitRates) ? 0 : static_cast<int>(found - std::begin(kBitRates));
}

void CbrFrameCheck::Add(std::span<const unsigned char> bytes) {
    size_t at = 0;
    while (at < bytes.size() && failure_.empty()) {
        if (frameLeft_ > 0) {
            const size_t skipped = static_cast<size_t>(std::min<uint64_t>(frameLeft_, bytes.size() - at));
            frameLeft_ -= skipped;
            at += skipped;
            continue;
        }
        header_[headerBytes_++] = bytes[at++];
        if (headerBytes_ == 4) Header();
    }
}

// Takes the four header bytes of the next frame.
void CbrFrameCheck::Header() {
    headerBytes_ = 0;
    // Sync, MPEG-1, layer III, with or without a CRC.
    const bool layer3 = header_[0] == 0xFF && (header_[1] & 0xFE) == 0xFA;
    const int bitRateIndex = header_[2] >> 4;
    const int rateIndex = (header_[2] >> 2) & 3;
    if (!layer3 || rateIndex != 0 || bitRateIndex == 0 || bitRateIndex == 15) {
        failure_ = "frame " + std::to_string(frames_ + 1) + " of the converted copy is no MPEG-1 layer III frame at "
                   "44.1 kHz";
        return;
    }
    if (bitRateIndex != bitRateIndex_) {
        failure_ = "frame " + std::to_string(frames_ + 1) + " of the converted copy is at " +
                   std::to_string(kBitRates[bitRateIndex]) + " kbit/s, not " + std::to_string(kbps_);
        return;
    }
    const int padding = (header_[2] >> 1) & 1;
    frameLeft_ = static_cast<uint64_t>(144000 * kbps_ / kConvertedSampleRate + padding - 4);
    ++frames_;
}

std::optional<std::string> CbrFrameCheck::Failure(uint64_t samples) const {
    if (!failure_.empty()) return failure_;
    if (frames_ == 0) return "the converted copy holds no MPEG frame";
    if (frameLeft_ != 0 || headerBytes_ != 0) return "the converted copy ends inside a frame";
    // The encoder's delay in front, the last part-frame padded to a whole
    // one, one frame more for the decoder's delay: never more than three
    // frames beyond the samples, never fewer than they fill.
    const uint64_t filled = (samples + kEncoderDelaySamples + kSamplesPerFrame - 1) / kSamplesPerFrame;
    if (frames_ < filled || frames_ > filled + 2) {
        return "the converted copy holds " + std::to_string(frames_) + " frames for " + std::to_string(samples) +
               " samples";
    }
    return std::nullopt;
}

}  // namespace harvola
