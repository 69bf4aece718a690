/*
 * Wraps one libebur128 state that takes in float samples and is read for loudness and peaks.
 * Create sets up the state and its channel map, the Add methods feed it, ChangeFormat switches
 * rate or channels between blocks of samples, and Read can be called on what has been added so
 * far. The meter's own channels_ must match the library's count, because the channel map, the
 * interleaving and the peak loops all go by it.
 */
#include "convert/LoudnessMeter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace harvola {

namespace {

// The mode is fixed when the state is made, so a true peak not asked for here cannot be read
// later.
int ModeFor(LoudnessMeter::Peaks peaks) {
    const int mode = EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK;
    return peaks == LoudnessMeter::Peaks::TrueAndSample ? mode | EBUR128_MODE_TRUE_PEAK : mode;
}

// The highest of the channels' peaks as peakOf reads them; nullopt when one fails.
template <typename PeakOf>
std::optional<double> HighestPeak(ebur128_state* state, int channels, PeakOf peakOf) {
    double highest = 0;
    for (int channel = 0; channel < channels; ++channel) {
        double peak = 0;
        // One channel that cannot be read fails the whole reading; a maximum over the others might
        // be too low.
        if (peakOf(state, static_cast<unsigned>(channel), &peak) != EBUR128_SUCCESS) return std::nullopt;
        highest = std::max(highest, peak);
    }
    return highest;
}

}  // namespace

// Sole owner of the library's state: copying is deleted because two copies would destroy it twice.
struct LoudnessMeter::State {
    explicit State(ebur128_state* state) : meter(state) {}
    ~State() { ebur128_destroy(&meter); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ebur128_state* meter;
};

LoudnessMeter::LoudnessMeter(std::unique_ptr<State> state, int sampleRate, int channels, Peaks peaks)
    : state_(std::move(state)), sampleRate_(sampleRate), channels_(channels), peaks_(peaks) {}

LoudnessMeter::~LoudnessMeter() = default;

std::unique_ptr<LoudnessMeter> LoudnessMeter::Create(int sampleRate, int channels, Peaks peaks) {
    // Checked before the casts below, which would turn a negative number into a huge unsigned one.
    if (sampleRate <= 0 || channels <= 0) return nullptr;
    ebur128_state* state =
        ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(sampleRate), ModeFor(peaks));
    if (state == nullptr) return nullptr;
    std::unique_ptr<LoudnessMeter> meter(new LoudnessMeter(std::make_unique<State>(state), sampleRate, channels, peaks));
    if (!meter->SetChannelMap()) return nullptr;
    return meter;
}

// libebur128 takes the first five channels for left, right, centre and the
// surrounds. The sources come here as one or two channels; a mono channel
// counts once, as BS.1770 and FFmpeg's meter count it.
bool LoudnessMeter::SetChannelMap() {
    if (channels_ > 2) return true;
    if (ebur128_set_channel(state_->meter, 0, EBUR128_LEFT) != EBUR128_SUCCESS) return false;
    return channels_ == 1 || ebur128_set_channel(state_->meter, 1, EBUR128_RIGHT) == EBUR128_SUCCESS;
}

bool LoudnessMeter::AddInterleaved(const float* samples, size_t frames) {
    return ebur128_add_frames_float(state_->meter, samples, frames) == EBUR128_SUCCESS;
}

bool LoudnessMeter::AddPlanar(const float* left, const float* right, size_t frames) {
    // Mono goes straight through without a copy, and right is not touched.
    if (channels_ == 1) return AddInterleaved(left, frames);
    if (channels_ != 2) return false;
    // A member, so its memory is reused from one call to the next. Two frames end up as left 0,
    // right 0, left 1, right 1.
    interleaved_.resize(2 * frames);
    for (size_t i = 0; i < frames; ++i) {
        interleaved_[2 * i] = left[i];
        interleaved_[2 * i + 1] = right[i];
    }
    return AddInterleaved(interleaved_.data(), frames);
}

bool LoudnessMeter::ChangeFormat(int sampleRate, int channels) {
    if (sampleRate <= 0 || channels <= 0) return false;
    if (sampleRate == sampleRate_ && channels == channels_) return true;
    const int status = ebur128_change_parameters(state_->meter, static_cast<unsigned>(channels),
                                                 static_cast<unsigned long>(sampleRate));
    // The library's report that nothing changed counts as success.
    if (status != EBUR128_SUCCESS && status != EBUR128_ERROR_NO_CHANGE) return false;
    // Updated only after the library has accepted the change, and before SetChannelMap, which
    // reads channels_ to choose what to map.
    sampleRate_ = sampleRate;
    channels_ = channels;
    return SetChannelMap();
}

std::optional<LoudnessMeter::Reading> LoudnessMeter::Read() const {
    double lufs = 0;
    // Silence is not a failure: it gives a reading with no integratedLufs, while nullopt means
    // that the library refused a query.
    if (ebur128_loudness_global(state_->meter, &lufs) != EBUR128_SUCCESS) return std::nullopt;
    Reading reading;
    // libebur128 says -inf, or -HUGE_VAL, when every block is gated away.
    if (std::isfinite(lufs)) reading.integratedLufs = lufs;
    const std::optional<double> samplePeak = HighestPeak(state_->meter, channels_, ebur128_sample_peak);
    if (!samplePeak) return std::nullopt;
    reading.samplePeak = *samplePeak;
    // Returns before the true peak query, which the library refuses for a state made without that
    // mode.
    if (peaks_ == Peaks::SampleOnly) return reading;
    reading.truePeak = HighestPeak(state_->meter, channels_, ebur128_true_peak);
    if (!reading.truePeak) return std::nullopt;
    return reading;
}

// Full scale, 1.0, gives 0 dB and 0.5 about -6.02 dB. A negative level or a NaN fails the
// comparison and gives -inf, as 0 does.
double LevelToDb(double level) {
    return level > 0 ? 20 * std::log10(level) : -std::numeric_limits<double>::infinity();
}

}  // namespace harvola
