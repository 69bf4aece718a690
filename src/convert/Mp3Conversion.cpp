#include "convert/Mp3Conversion.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <span>

#include "convert/CbrFrameCheck.h"
#include "convert/ConvertedBitRate.h"
#include "convert/DecodedSource.h"
#include "convert/Mp3Encoder.h"

namespace harvola {

namespace {

// Writes what the encoder gives to the destination, up to a size, and
// walks its frames on the way.
class SizedOutput {
public:
    SizedOutput(platform::File& destination, uint64_t maxBytes, int kbps)
        : destination_(destination), maxBytes_(maxBytes), check_(kbps) {}

    // False once the copy would pass its size; nothing is written then.
    bool Write(std::span<const unsigned char> bytes) {
        if (bytes.size() > maxBytes_ - written_) return false;
        check_.Add(bytes);
        destination_.Write(bytes.data(), bytes.size());
        written_ += bytes.size();
        return true;
    }

    const CbrFrameCheck& Check() const { return check_; }

private:
    platform::File& destination_;
    uint64_t maxBytes_;
    uint64_t written_ = 0;
    CbrFrameCheck check_;
};

// Why a copy that LAME finished is not one to use: not whole CBR frames
// of the samples given, or not as long as the source decoded.
std::optional<std::string> CopyFailure(const CbrFrameCheck& check, uint64_t samples, double decodedSeconds) {
    if (std::optional<std::string> failure = check.Failure(samples)) return failure;
    const double seconds = static_cast<double>(samples) / kConvertedSampleRate;
    if (seconds < decodedSeconds - 0.05 || seconds > decodedSeconds + 0.05) {
        return "the converted copy holds " + std::to_string(samples) + " samples, not the decoded length";
    }
    return std::nullopt;
}

std::string TooLargeText(uint64_t maxBytes) {
    return "the converted copy would be larger than " + std::to_string(maxBytes) + " bytes";
}

}  // namespace

ConvertOutcome ConvertToMp3(const std::string& sourcePath, int kbps, platform::File& destination,
                            const std::function<bool()>& stopRequested, uint64_t maxBytes, double gainDb) {
    ConvertOutcome outcome;
    if (std::find(std::begin(kConvertedBitRates), std::end(kConvertedBitRates), kbps) == std::end(kConvertedBitRates)) {
        outcome.failure = "no copy is made at " + std::to_string(kbps) + " kbit/s";
        return outcome;
    }
    std::unique_ptr<DecodedSource> source = DecodedSource::Open(sourcePath, &outcome.failure);
    if (!source) return outcome;
    source->SetGain(gainDb);
    std::unique_ptr<Mp3Encoder> encoder = Mp3Encoder::Create(kbps, source->OutputChannels(), &outcome.failure);
    if (!encoder) return outcome;

    SizedOutput output(destination, maxBytes, kbps);
    bool encoderFailed = false;
    uint64_t samples = 0;
    const DecodedSource::Result result = source->Run(
        [&](const float* left, const float* right, int count) {
            samples += static_cast<uint64_t>(count);
            std::span<const unsigned char> bytes;
            if (!encoder->Encode(left, right, count, &bytes)) {
                encoderFailed = true;
                return false;
            }
            if (output.Write(bytes)) return true;
            outcome.tooLarge = true;
            return false;
        },
        stopRequested);
    outcome.seconds = source->DecodedSeconds();
    switch (result) {
        case DecodedSource::Result::Stopped: outcome.stopped = true; return outcome;
        case DecodedSource::Result::Failed: outcome.failure = source->Failure(); return outcome;
        case DecodedSource::Result::SinkStopped:
            outcome.failure = encoderFailed ? encoder->Failure() : TooLargeText(maxBytes);
            return outcome;
        case DecodedSource::Result::End: break;
    }
    std::span<const unsigned char> last;
    if (!(outcome.seconds > 0)) {
        outcome.failure = "the audio stream holds no samples";
    } else if (!encoder->Finish(&last)) {
        outcome.failure = encoder->Failure();
    } else if (!output.Write(last)) {
        outcome.tooLarge = true;
        outcome.failure = TooLargeText(maxBytes);
    } else if (std::optional<std::string> failure = CopyFailure(output.Check(), samples, outcome.seconds)) {
        outcome.failure = *failure;
    }
    return outcome;
}

}  // namespace harvola
