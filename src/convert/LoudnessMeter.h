#pragma once
// EBU R128 metering of one stream with libebur128: the integrated loudness
// over gated 400 ms blocks, the sample peak, and unless left out the true
// peak, found on the signal oversampled to at least 192 kHz. The true peak
// takes four to five times what the rest of the meter does.
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace harvola {

class LoudnessMeter {
public:
    struct Reading {
        // LUFS; nullopt when no block passes the -70 LUFS gate: silence, or
        // too little audio to fill one block.
        std::optional<double> integratedLufs;
        double samplePeak = 0;  // linear, the highest of the channels; 0 for silence
        std::optional<double> truePeak;  // the same, when it was measured
    };
    enum class Peaks { TrueAndSample, SampleOnly };

    // nullptr when libebur128 cannot set up for these facts (it takes 1 to
    // 64 channels and rates up to 2.8 MHz) or runs out of memory.
    [[nodiscard]] static std::unique_ptr<LoudnessMeter> Create(int sampleRate, int channels,
                                                               Peaks peaks = Peaks::TrueAndSample);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    [[nodiscard]] int Channels() const { return channels_; }
    // frames samples per channel, interleaved. False when libebur128 runs
    // out of memory.
    [[nodiscard]] bool AddInterleaved(const float* samples, size_t frames);
    // The same for one plane per channel; right is ignored for one channel.
    [[nodiscard]] bool AddPlanar(const float* left, const float* right, size_t frames);
    // A stream that changes its rate or channels mid-way: the blocks
    // measured so far count, the unfinished one is lost.
    [[nodiscard]] bool ChangeFormat(int sampleRate, int channels);

    [[nodiscard]] std::optional<Reading> Read() const;

private:
    struct State;  // owns libebur128's state, whose type has no name to declare
    LoudnessMeter(std::unique_ptr<State> state, int sampleRate, int channels, Peaks peaks);
    [[nodiscard]] bool SetChannelMap();

    std::unique_ptr<State> state_;
    int sampleRate_ = 0;
    int channels_ = 0;
    Peaks peaks_ = Peaks::TrueAndSample;
    std::vector<float> interleaved_;
};

// 20 log10 of a linear level; -inf for 0.
[[nodiscard]] double LevelToDb(double level);

}  // namespace harvola
