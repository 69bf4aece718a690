/*
 * Decodes a track from start to end, feeds its samples to a loudness meter and turns the meter's
 * reading into a result. One of two decoding paths is picked by the caller's decoder choice, and
 * each pushes samples into a sink that returns false when the meter fails. Both paths end alike: a
 * completed run goes through Outcome, while a stop request, a meter failure or a decoder failure
 * becomes a LoudnessFailure, so a partly decoded track never yields a loudness.
 */
#include "convert/TrackLoudness.h"

#include <cmath>
#include <memory>

#include "convert/ConvertedBitRate.h"
#include "convert/DecodedSource.h"
#include "convert/LoudnessMeter.h"
#include "convert/Mp3Samples.h"

namespace harvola {

namespace {

constexpr const char* kMeterFailure = "the loudness meter ran out of memory";

LoudnessFailure Unreadable(std::string reason) {
    return LoudnessFailure{LoudnessFailure::Kind::Unreadable, std::move(reason)};
}

LoudnessFailure Stopped() { return LoudnessFailure{LoudnessFailure::Kind::Stopped, {}}; }

// Call this only after decoding has reached its end, since the reading covers whatever the meter
// was fed. Peaks are filled in for short and silent tracks too, but integratedLufs then keeps its
// default 0, so callers must check outcome before using it.
LoudnessResult Outcome(const LoudnessMeter* meter, double seconds) {
    TrackLoudness loudness;
    loudness.seconds = seconds;
    if (meter == nullptr) {  // nothing was decoded to set one up for
        loudness.outcome = TrackLoudness::Outcome::TooShort;
        loudness.truePeakDb = LevelToDb(0);
        loudness.samplePeakDb = LevelToDb(0);
        return loudness;
    }
    const std::optional<LoudnessMeter::Reading> reading = meter->Read();
    if (!reading) return Unreadable(kMeterFailure);
    loudness.truePeakDb = reading->truePeak ? LevelToDb(*reading->truePeak) : NAN;
    loudness.samplePeakDb = LevelToDb(reading->samplePeak);
    // Length is tested before silence: 0.3 s of digital silence is TooShort, not Silent. Exactly
    // 0.4 s passes on to the next test.
    if (seconds < kShortestMeasuredSeconds) {
        loudness.outcome = TrackLoudness::Outcome::TooShort;
    } else if (!reading->integratedLufs) {
        loudness.outcome = TrackLoudness::Outcome::Silent;
    } else {
        loudness.integratedLufs = *reading->integratedLufs;
    }
    return loudness;
}

LoudnessMeter::Peaks MeterPeaks(PeakMetering peaks) {
    return peaks == PeakMetering::TruePeak ? LoudnessMeter::Peaks::TrueAndSample : LoudnessMeter::Peaks::SampleOnly;
}

LoudnessResult MeasureMp3(const std::string& path, const std::function<bool()>& stopRequested, PeakMetering peaks) {
    // Set up at the first frame, whose rate and channels are the stream's.
    std::unique_ptr<LoudnessMeter> meter;
    // A false return ends the decoding as SinkStopped, whether creating the meter, changing its
    // format or adding samples failed. ChangeFormat runs on every call because a later frame may
    // differ in rate or channels from the first.
    const Mp3Sink sink = [&](int sampleRate, int channels, const float* samples, size_t frames) {
        if (!meter) meter = LoudnessMeter::Create(sampleRate, channels, MeterPeaks(peaks));
        return meter && meter->ChangeFormat(sampleRate, channels) && meter->AddInterleaved(samples, frames);
    };
    const Mp3Samples run = DecodeMp3(path, sink, stopRequested);
    switch (run.result) {
    case Mp3Samples::Result::End: return Outcome(meter.get(), run.seconds);
    case Mp3Samples::Result::Stopped: return Stopped();
    case Mp3Samples::Result::SinkStopped: return Unreadable(kMeterFailure);
    case Mp3Samples::Result::Failed: break;
    }
    return Unreadable(run.failure);
}

LoudnessResult MeasureDecoded(const std::string& path, const std::function<bool()>& stopRequested,
                              PeakMetering peaks) {
    std::expected<std::unique_ptr<DecodedSource>, std::string> opened = DecodedSource::Open(path);
    if (!opened) return Unreadable(opened.error());
    const std::unique_ptr<DecodedSource>& source = *opened;
    // The samples a converted copy is made of: its loudness is theirs.
    std::unique_ptr<LoudnessMeter> meter =
        LoudnessMeter::Create(kConvertedSampleRate, source->OutputChannels(), MeterPeaks(peaks));
    // Unlike the MP3 path, the meter exists before decoding starts, because the output format is
    // already known; Outcome therefore never gets a null meter from here.
    if (!meter) return Unreadable(kMeterFailure);
    const DecodedSource::Sink sink = [&](const float* left, const float* right, int count) {
        return meter->AddPlanar(left, right, static_cast<size_t>(count));
    };
    switch (source->Run(sink, stopRequested)) {
    case DecodedSource::Result::End: return Outcome(meter.get(), source->DecodedSeconds());
    case DecodedSource::Result::Stopped: return Stopped();
    case DecodedSource::Result::SinkStopped: return Unreadable(kMeterFailure);
    case DecodedSource::Result::Failed: break;
    }
    return Unreadable(source->Failure());
}

}  // namespace

LoudnessResult MeasureTrackLoudness(const std::string& path, LoudnessDecoder decoder,
                                    const std::function<bool()>& stopRequested, PeakMetering peaks) {
    return decoder == LoudnessDecoder::Mpg123 ? MeasureMp3(path, stopRequested, peaks)
                                              : MeasureDecoded(path, stopRequested, peaks);
}

}  // namespace harvola
