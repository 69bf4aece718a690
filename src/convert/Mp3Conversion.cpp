/*
 * Turns one source into a CBR MP3 by chaining a decoder, an encoder and a writer with a size
 * limit. The decoder drives the run: it hands each block of samples to a lambda, which encodes it
 * and writes the resulting bytes in the same call. A false from the lambda ends the run, and the
 * result is then sorted into stopped, failed or too large. Only a run that reached the end of the
 * source flushes the encoder.
 */
#include "convert/Mp3Conversion.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <span>

#include "convert/ConvertedBitRate.h"
#include "convert/DecodedSource.h"
#include "convert/Mp3Encoder.h"

namespace harvola {

namespace {

// Writes what the encoder gives to the destination, up to a size.
class SizedOutput {
public:
    SizedOutput(platform::File& destination, uint64_t maxBytes) : destination_(destination), maxBytes_(maxBytes) {}

    // False once the copy would pass its size; nothing is written then.
    bool Write(std::span<const unsigned char> bytes) {
        // written_ never exceeds maxBytes_, so this subtraction cannot wrap, whereas a sum could
        // overflow under the default limit. With a limit of 100 and 90 written, 10 more bytes pass
        // and 11 are refused.
        if (bytes.size() > maxBytes_ - written_) return false;
        destination_.Write(bytes.data(), bytes.size());
        written_ += bytes.size();
        return true;
    }

private:
    platform::File& destination_;
    uint64_t maxBytes_;
    uint64_t written_ = 0;
};

std::string TooLargeText(uint64_t maxBytes) {
    return "the converted copy would be larger than " + std::to_string(maxBytes) + " bytes";
}

}  // namespace

ConvertOutcome ConvertToMp3(const std::string& sourcePath, int kbps, platform::File& destination,
                            const std::function<bool()>& stopRequested, uint64_t maxBytes) {
    ConvertOutcome outcome;
    if (std::find(std::begin(kConvertedBitRates), std::end(kConvertedBitRates), kbps) == std::end(kConvertedBitRates)) {
        outcome.failure = "no copy is made at " + std::to_string(kbps) + " kbit/s";
        return outcome;
    }
    std::unique_ptr<DecodedSource> source = DecodedSource::Open(sourcePath, &outcome.failure);
    if (!source) return outcome;
    std::unique_ptr<Mp3Encoder> encoder = Mp3Encoder::Create(kbps, source->OutputChannels(), &outcome.failure);
    if (!encoder) return outcome;

    SizedOutput output(destination, maxBytes);
    // SinkStopped covers both an encoder failure and a full copy; this flag picks the matching
    // failure text after the run.
    bool encoderFailed = false;
    const DecodedSource::Result result = source->Run(
        [&](const float* left, const float* right, int count) {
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
    // A source can decode to its end without giving a sample; that counts as a failure, and the
    // encoder is not flushed.
    if (!(outcome.seconds > 0)) {
        outcome.failure = "the audio stream holds no samples";
    } else if (!encoder->Finish(&last)) {
        outcome.failure = encoder->Failure();
    } else if (!output.Write(last)) {
        outcome.tooLarge = true;
        outcome.failure = TooLargeText(maxBytes);
    }
    return outcome;
}

}  // namespace harvola
