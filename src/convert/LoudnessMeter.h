#pragma once
// EBU R128 metering of one stream with libebur128: the integrated loudness
// over gated 400 ms blocks, and the true peak, found by libebur128 on the
// signal oversampled to at least 192 kHz.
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
        double truePeak = 0;  // linear, the highest of the channels; 0 for silence
    };

    // nullptr when libebur128 cannot set up for these facts (it takes 1 to
    // 64 channels and rates up to 2.8 MHz) or runs out of memory.
    [[nodiscard]] static std::unique_ptr<LoudnessMeter> Create(int sampleRate, int channels);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    int Channels() const { return channels_; }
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
    LoudnessMeter(std::unique_ptr<State> state, int sampleRate, int channels);
    [[nodiscard]] bool SetChannelMap();

    std::unique_ptr<State> state_;
    int sampleRate_ = 0;
    int channels_ = 0;
    std::vector<float> interleaved_;
};

// 20 log10 of a linear level; -inf for 0.
[[nodiscard]] double LevelToDb(double level);

}  // namespace harvola
