#pragma once
// A source's audio decoded with FFmpeg and resampled to 44.1 kHz float
// samples, one or two channels, handed on a packet at a time.
#include <cstdint>
#include <cmath>
#include <functional>
#include <expected>
#include <memory>
#include <string>

namespace harvola {

class DecodedSource {
public:
    // left and right hold count samples each, in -1..1 whatever the source
    // holds (FullScale); right is left for a mono source. False stops the run.
    using Sink = std::function<bool(const float* left, const float* right, int count)>;
    enum class Result { End, Failed, Stopped, SinkStopped };

    // The decoder, or why not: the source does not open, holds no audio, or
    // has no decoder here.
    [[nodiscard]] static std::expected<std::unique_ptr<DecodedSource>, std::string> Open(const std::string& path);
    ~DecodedSource();
    DecodedSource(const DecodedSource&) = delete;
    DecodedSource& operator=(const DecodedSource&) = delete;

    // 1 for a mono source, else 2: more channels are mixed down to stereo.
    [[nodiscard]] int OutputChannels() const { return outputChannels_; }
    // Scales every sample by gainDb before it is held within full scale.
    void SetGain(double gainDb) { scale_ = static_cast<float>(std::pow(10.0, gainDb / 20)); }

    // Decodes the whole source into sink; stopRequested is asked before
    // every packet. A packet the decoder refuses, a frame of impossible
    // facts, or an end well before the length the file states ends the run
    // (Failed).
    [[nodiscard]] Result Run(const Sink& sink, const std::function<bool()>& stopRequested);

    // Seconds of audio decoded so far, at the source's own rate.
    [[nodiscard]] double DecodedSeconds() const { return decodedSeconds_; }
    [[nodiscard]] const std::string& Failure() const { return failure_; }

private:
    struct State;
    explicit DecodedSource(std::unique_ptr<State> state);
    [[nodiscard]] bool ReceiveFrames(const Sink& sink, Result* result);
    [[nodiscard]] bool Resample(const Sink& sink, bool drain, Result* result);
    [[nodiscard]] bool ConfigureResampler(const Sink& sink, Result* result);
    [[nodiscard]] bool EndsWhereStated();

    std::unique_ptr<State> state_;
    int outputChannels_ = 2;
    float scale_ = 1;
    double decodedSeconds_ = 0;
    std::string failure_;
};

}  // namespace harvola
