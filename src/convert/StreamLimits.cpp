#include "convert/StreamLimits.h"

#include <cmath>
#include <cstdio>

namespace harvola {

namespace {

std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", seconds);
    return text;
}

// A header, a padded last block and tags around the audio: what a PCM
// file holds besides the samples its length needs. An ID3 tag with a
// cover picture in a WAV or AIFF file is what makes it large.
constexpr double kPcmSlackBytes = 4096;

}  // namespace

std::optional<std::string> ImpossibleFrame(int sampleRate, int channels) {
    if (sampleRate < kLowestSampleRate || sampleRate > kHighestSampleRate) {
        return "its sample rate of " + std::to_string(sampleRate) + " Hz is outside " +
               std::to_string(kLowestSampleRate) + " to " + std::to_string(kHighestSampleRate) + " Hz";
    }
    if (channels < 1 || channels > kMostChannels) {
        return "its " + std::to_string(channels) + " channels are outside 1 to " + std::to_string(kMostChannels);
    }
    return std::nullopt;
}

std::optional<std::string> ImpossibleFact(const StreamFacts& facts) {
    if (std::optional<std::string> frame = ImpossibleFrame(facts.sampleRate, facts.channels)) return frame;
    if (facts.frameSamples < 0 || facts.frameSamples > kLargestFrameSamples) {
        return "its frames of " + std::to_string(facts.frameSamples) + " samples are more than " +
               std::to_string(kLargestFrameSamples);
    }
    if (facts.blockBytes < 0 || facts.blockBytes > kLargestBlockBytes) {
        return "its blocks of " + std::to_string(facts.blockBytes) + " bytes are more than " +
               std::to_string(kLargestBlockBytes);
    }
    if (!std::isfinite(facts.seconds) || facts.seconds < 0) return "its stated length is no length";
    if (facts.seconds > kLongestSeconds) {
        return "its stated length of " + SecondsText(facts.seconds) + " s is more than a day";
    }
    if (facts.bitsPerSample > 0) {
        const double needed = facts.seconds * facts.sampleRate * facts.channels * facts.bitsPerSample / 8;
        if (needed > static_cast<double>(facts.fileSize) + kPcmSlackBytes) {
            return "its stated length of " + SecondsText(facts.seconds) + " s needs more than the file's " +
                   std::to_string(facts.fileSize) + " bytes";
        }
    }
    return std::nullopt;
}

}  // namespace harvola
