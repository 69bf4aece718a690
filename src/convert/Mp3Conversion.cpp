/*
 * Converts one source to a constant bit rate MP3 by pushing decoded packets through the encoder
 * into a size-limited file. DecodedSource drives the run: for each packet it calls a sink that
 * encodes the samples and hands the bytes to SizedOutput, which checks the frames as it writes
 * them. After the run the encoder is flushed, and the finished copy is compared with the number of
 * samples fed in and the length decoded. A failure can leave part of a copy in the destination,
 * which is not cleared here.
 */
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
    // Holds the destination by reference, so the file must outlive this object.
    SizedOutput(platform::File& destination, uint64_t maxBytes, int kbps)
        : destination_(destination), maxBytes_(maxBytes), check_(kbps) {}

    // False once the copy would pass its size; nothing is written then.
    bool Write(std::span<const unsigned char> bytes) {
        // written_ never exceeds maxBytes_, so the subtraction cannot wrap, while adding the sizes
        // could. With a limit of 1000 and 900 written, 100 bytes fit and 101 are refused.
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
    // For 10 s decoded, a copy of 9.96 s passes and one of 9.94 s does not.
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
    using Kind = ConvertFailure::Kind;
    const auto fail = [](Kind kind, std::string text) { return std::unexpected(ConvertFailure{kind, std::move(text)}); };
    // Tested before the source is opened, so a rate not in the list costs no decoding.
    if (std::find(std::begin(kConvertedBitRates), std::end(kConvertedBitRates), kbps) == std::end(kConvertedBitRates)) {
        return fail(Kind::Failed, "no copy is made at " + std::to_string(kbps) + " kbit/s");
    }
    std::expected<std::unique_ptr<DecodedSource>, std::string> opened = DecodedSource::Open(sourcePath);
    if (!opened) return fail(Kind::Failed, std::move(opened.error()));
    const std::unique_ptr<DecodedSource>& source = *opened;
    // Has to come before Run, which scales the samples as it hands them on; 0 dB is a factor of 1.
    source->SetGain(gainDb);
    std::expected<std::unique_ptr<Mp3Encoder>, std::string> created = Mp3Encoder::Create(kbps, source->OutputChannels());
    if (!created) return fail(Kind::Failed, std::move(created.error()));
    const std::unique_ptr<Mp3Encoder>& encoder = *created;

    SizedOutput output(destination, maxBytes, kbps);
    // The sink returns false both for an encoder failure and for a full output, and Run reports
    // SinkStopped for either. This flag tells them apart afterwards.
    bool encoderFailed = false;
    uint64_t samples = 0;
    const DecodedSource::Result result = source->Run(
        [&](const float* left, const float* right, int count) {
            // Counts samples per channel, not per channel pair added up, so dividing by the sample
            // rate gives seconds.
            samples += static_cast<uint64_t>(count);
            std::span<const unsigned char> bytes;
            if (!encoder->Encode(left, right, count, &bytes)) {
                encoderFailed = true;
                return false;
            }
            return output.Write(bytes);
        },
        stopRequested);
    const double seconds = source->DecodedSeconds();
    switch (result) {
        case DecodedSource::Result::Stopped: return fail(Kind::Stopped, {});
        case DecodedSource::Result::Failed: return fail(Kind::Failed, source->Failure());
        case DecodedSource::Result::SinkStopped:
            if (encoderFailed) return fail(Kind::Failed, encoder->Failure());
            return fail(Kind::TooLarge, TooLargeText(maxBytes));
        case DecodedSource::Result::End: break;
    }
    std::span<const unsigned char> last;
    // Written as a negation so that a NaN is refused along with 0.
    if (!(seconds > 0)) return fail(Kind::Failed, "the audio stream holds no samples");
    // The encoder may still hold back the end of the audio. These last bytes count towards the
    // size limit too, and must pass through output before its check is asked for a verdict.
    if (!encoder->Finish(&last)) return fail(Kind::Failed, encoder->Failure());
    if (!output.Write(last)) return fail(Kind::TooLarge, TooLargeText(maxBytes));
    if (std::optional<std::string> copyFailure = CopyFailure(output.Check(), samples, seconds)) {
        return fail(Kind::Failed, std::move(*copyFailure));
    }
    return ConvertedCopy{std::nullopt, seconds};
}

}  // namespace harvola
